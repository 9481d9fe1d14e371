/*
 * Adds the account's pack controls to cloud pages 1 to 4, one row each for fields, swaps,
 * continuations and templates. The loop index is at once the pack type, the index into m_lists
 * and, plus one, the page number, so these orders must stay in step. Picking a name in a list only
 * fills the name box or the swap page; the import itself waits for a button. The continuation page
 * also holds the progress frame that serves downloads of every kind.
 */
#include "cloudclient.h"

#include "clientparts.h"

#include "common/ui/seams/cloudlibrary.h"
#include "common/ui/workbench.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace wensi::cloud {

using namespace clientparts;

namespace {

// A row of controls below whatever the page already holds.
// Puts the row of an account list on its page. Another panel may have
// placed its controls on the same page (the field import on "字段", the swap
// table on "对换"): the rows go below the lowest of them.
void addRow(QWidget *page, QWidget *row)
{
    // A page without a layout may hold controls placed by hand. They stay where they are, and the
    // new layout starts beneath them.
    if (!page->layout()) {
        int top = 0;
        for (QWidget *child : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // The row is already a child of the page and must not count itself. Hidden children
            // take no room, which leaves out the progress frame.
            if (child != row && !child->isWindow() && !child->isHidden())
                top = qMax(top, child->geometry().bottom() + 1);
        }
        auto *rows = new QVBoxLayout(page);
        // QRect's bottom is the last pixel inside, hence the + 1 above: a control with its bottom
        // at 119 gives top = 120 and a margin of 124.
        rows->setContentsMargins(5, top + 4, 5, 5);
        // The stretch stays last and pushes the rows up against the margin.
        rows->addStretch();
    }
    // A grid gets a new last row across all its columns. In a box the row goes before a closing
    // stretch: in the fresh layout above, the count is 1 and the row is inserted at 0. Under any
    // other layout it is only made a child of the page.
    if (auto *grid = qobject_cast<QGridLayout *>(page->layout()))
        grid->addWidget(row, grid->rowCount(), 0, 1, qMax(1, grid->columnCount()));
    else if (auto *box = qobject_cast<QBoxLayout *>(page->layout()))
        box->insertWidget(box->count() > 0 && box->itemAt(box->count() - 1)->spacerItem() ? box->count() - 1 : -1, row);
    else
        row->setParent(page);
}

} // namespace

void CloudClient::buildPages()
{
    // This table and the two after it are indexed by type, in the order fields, swaps,
    // continuations, templates.
    static constexpr const char16_t *listNames[] = {u"云字段列表框", u"云对换列表框", u"云续写列表框", u"云模板列表框"};
    static constexpr const char16_t *refreshNames[] = {u"刷新已开通字段按钮", u"云续写服务刷新按钮1", u"云续写服务刷新按钮",
                                                       u"云续写服务刷新按钮2"};
    static constexpr const char16_t *refreshTexts[] = {u"刷新已开通字段", u"刷新已开通对换", u"刷新已开通续写",
                                                       u"刷新已开通模板"};
    for (int type = 0; type < 4; ++type) {
        // A page that is not there is skipped and its members are not set, so other methods test
        // them before use.
        QWidget *page = m_workbench.cloudPage(type + 1);
        if (!page)
            continue;
        auto *row = new QWidget(page);
        auto *grid = new QGridLayout(row);
        grid->setContentsMargins(0, 0, 0, 0);
        auto *list = named(new QListWidget(row), QString::fromUtf16(listNames[type]));
        list->setMaximumHeight(90);
        // refreshList fills the list through this entry.
        m_lists.at(size_t(type)) = list;
        QPushButton *refresh = button(row, refreshNames[type], refreshTexts[type]);
        if (type == kFields) {
            m_fieldPackName = named(new QLineEdit(row), QStringLiteral("云字段名框"));
            QPushButton *import = button(row, u"字段组导入", u"导入");
            grid->addWidget(m_fieldPackName, 0, 0);
            grid->addWidget(import, 0, 1);
            connect(import, &QPushButton::clicked, this, &CloudClient::importFieldPack);
        }
        if (type == kContinuations) {
            m_continuationName = named(new QLineEdit(row), QStringLiteral("续写类型框"));
            m_continuationButton = button(row, u"云续写载入按钮", u"导入");
            m_continuationPacks = named(new QListWidget(row), QStringLiteral("续写类型列表框"));
            m_continuationPacks->setMaximumHeight(90);
            m_activeLabel = named(new QLabel(row), QStringLiteral("续写包当前激活标签"));
            // A child of the page, not of the row: it floats over the controls at a fixed place
            // and takes no space in the grid.
            m_progressFrame = named(new QFrame(page), QStringLiteral("进度条外形框"));
            m_progressFrame->setGeometry(10, 150, 380, 30);
            m_progressFrame->setAutoFillBackground(true);
            // The pack on its way, its progress and 取消.
            m_downloadLabel = named(new QLabel(m_progressFrame), QStringLiteral("下载包名标签"));
            m_downloadLabel->setGeometry(5, 5, 90, 20);
            m_syncProgress = named(new QProgressBar(m_progressFrame), QStringLiteral("同步进度条"));
            m_syncProgress->setGeometry(100, 5, 210, 20);
            QPushButton *cancel = button(m_progressFrame, u"下载取消按钮", u"取消");
            cancel->setGeometry(315, 3, 60, 24);
            connect(cancel, &QPushButton::clicked, this, &CloudClient::cancelDownload);
            // Hidden before addRow measures the page, and shown by showDownloads when a download
            // starts.
            m_progressFrame->hide();
            grid->addWidget(m_continuationName, 0, 0);
            grid->addWidget(m_continuationButton, 0, 1);
            grid->addWidget(m_continuationPacks, 1, 0, 1, 2);
            grid->addWidget(new QLabel(QStringLiteral("当前激活："), row), 2, 0);
            grid->addWidget(m_activeLabel, 2, 1);
            connect(m_continuationButton, &QPushButton::clicked, this, &CloudClient::downloadContinuation);
            connect(m_continuationPacks, &QListWidget::currentTextChanged, this, [this](const QString &pack) {
                // In Qt the current item need not be selected. Only a selected one becomes the
                // active pack, so a mere change of the current row does not switch it.
                if (pack.isEmpty() || !m_continuationPacks->currentItem() || !m_continuationPacks->currentItem()->isSelected())
                    return;
                // This label is not made here and may be absent, whereas m_activeLabel is created
                // along with this list.
                if (m_packLabel)
                    m_packLabel->setText(pack);
                m_activeLabel->setText(pack);
            });
            // A click on the item that is already current changes no text, so the handler above
            // would miss it.
            connect(m_continuationPacks, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
                if (m_packLabel)
                    m_packLabel->setText(item->text());
                m_activeLabel->setText(item->text());
            });
        }
        // Rows 0 to 2 are left to the controls of the type; on pages without them the empty rows
        // collapse.
        grid->addWidget(list, 3, 0);
        grid->addWidget(refresh, 3, 1, Qt::AlignTop);
        addRow(page, row);

        if (type != kTemplates)
            connect(refresh, &QPushButton::clicked, this, [this, type] { refreshList(type); });
        connect(list, &QListWidget::currentTextChanged, this, [this, type](const QString &name) {
            // Clearing the list in refreshList leaves no current item. Ignoring the empty text
            // keeps the name already in the box.
            if (name.isEmpty())
                return;
            if (type == kFields && m_fieldPackName)
                m_fieldPackName->setText(name);
            else if (type == kContinuations && m_continuationName)
                m_continuationName->setText(name);
            else if (type == kSwaps) {
                // Only the name is passed on here; launchSlot uses fetchPack when the pack is to
                // be loaded at once.
                if (auto *swaps = m_workbench.service<SwapPage>())
                    swaps->setPackName(name);
            }
        });
    }
}

} // namespace wensi::cloud
