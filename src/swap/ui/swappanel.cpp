/*
 * Fills a page of the cloud panel with a swap table box and three actions around it: fetching a
 * table by name, converting the editor's text with it, and passing it to the field import. Text
 * crosses between the Qt boxes and the GBK functions through the editorops conversions. Other
 * parts of the program reach the panel as the SwapPage service.
 */
#include "swappanel.h"

#include "common/events.h"
#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/seams/cloudaccount.h"
#include "common/ui/seams/importbox.h"
#include "common/ui/workbench.h"
#include "swap/swaptable.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

namespace wensi::swap {

namespace {

QPushButton *addButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

SwapPanel::SwapPanel(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
    , m_editor(workbench.editor())
{
    QWidget *page = workbench.cloudPage(2);
    // Without the page no control is built and no service provided; setPackName and fetchPack test
    // m_name for this case.
    if (!page)
        return;
    m_name = new QLineEdit(page);
    m_name->setObjectName(QStringLiteral("云对换词名框"));
    QPushButton *fetchButton = addButton(page, QStringLiteral("对换词表导入按钮"), QStringLiteral("导入"));
    auto *hint = new QLabel(QStringLiteral("云对换词库| 输入对应的名称即可导入指定的内容"), page);
    hint->setObjectName(QStringLiteral("通用标签10"));
    m_table = new QPlainTextEdit(page);
    m_table->setObjectName(QStringLiteral("对换词表框"));
    QPushButton *convertButton = addButton(page, QStringLiteral("对换文字按钮"), QStringLiteral("转换执行"));
    m_progress = new QProgressBar(page);
    m_progress->setObjectName(QStringLiteral("转换进度条"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    QPushButton *fieldsButton = addButton(page, QStringLiteral("对换转字段按钮"), QStringLiteral("转字段组"));

    auto *grid = new QGridLayout(page);
    // The shell places and sizes the frame; the controls fit into it.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(3);
    grid->addWidget(m_name, 0, 0, 1, 2);
    grid->addWidget(fetchButton, 0, 2);
    grid->addWidget(hint, 1, 0, 1, 3);
    grid->addWidget(m_table, 2, 0, 1, 3);
    grid->addWidget(convertButton, 3, 0);
    grid->addWidget(m_progress, 3, 1);
    grid->addWidget(fieldsButton, 3, 2);
    grid->setColumnStretch(1, 1);

    connect(fetchButton, &QPushButton::clicked, this, &SwapPanel::fetch);
    connect(convertButton, &QPushButton::clicked, this, &SwapPanel::convert);
    connect(fieldsButton, &QPushButton::clicked, this, &SwapPanel::toFieldGroup);
    // Provided last, so whoever looks the service up finds the controls in place.
    workbench.provide<SwapPage>(this);
}

void SwapPanel::convert()
{
    const Gbk table = editorops::fromEditorText(m_table->toPlainText());
    const Gbk before = editorops::text(m_editor);
    // One step of the bar per table line, including lines that hold no pair, because convert
    // reports those too.
    m_progress->setRange(0, int(lines(table).size()));
    m_progress->setValue(0);
    // Computed in memory and put into the editor once: one undoable step
    // and one text change, however long the table.
    qsizetype stoppedAt = 0;
    const Gbk after = swap::convert(
        before, table,
        [this](qsizetype line, qsizetype) {
            m_progress->setValue(int(line));
            // Lets the bar repaint during a long table. Table and text were read before the loop,
            // so events handled here do not change the input of the running conversion.
            letPendingEventsRun();
        },
        &stoppedAt);
    // A conversion that changes nothing leaves the editor untouched, and so adds no undo step.
    if (after != before)
        editorops::replaceText(m_editor, after);
    if (stoppedAt > 0)
        m_workbench.dialogs().error(QStringLiteral("错误"), swap::tooLongText(stoppedAt, lines(table).at(stoppedAt - 1)));
}

void SwapPanel::toFieldGroup()
{
    // The field library's import works on its own import box; the table is
    // handed over through it, as an author would paste it there.
    auto *box = m_workbench.service<ImportBox>();
    // Looked up on each press, so an import box provided after this panel was built is still
    // found.
    if (!box) {
        m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("字段导入尚不可用，无法转为字段组！"));
        return;
    }
    // The text has to be in the box before importFields, which takes no argument and works on what
    // the box holds.
    box->setText(editorops::fromEditorText(m_table->toPlainText()));
    box->importFields();
}

// Requests the pack named in the name box by the first route that applies: the signal if anyone
// listens, otherwise the cloud library, which needs a signed-in account.
void SwapPanel::fetch()
{
    // The cloud client answers through CloudLibrary; a connected receiver
    // of fetchRequested takes the request instead.
    if (isSignalConnected(QMetaMethod::fromSignal(&SwapPanel::fetchRequested))) {
        emit fetchRequested(m_name->text());
        return;
    }
    const auto *account = m_workbench.service<CloudAccount>();
    // A missing account service is treated like a user who is not signed in, with the same
    // message.
    if (!account || !account->signedIn()) {
        m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("请先登录账户！"));
        return;
    }
    auto *library = m_workbench.service<CloudLibrary>();
    if (!library)
        return;
    // The answer replaces the whole table box, including lines typed by hand.
    library->fetchSwapPack(encode(m_name->text()), this,
                           [this](const Gbk &table) { m_table->setPlainText(editorops::toEditorText(table)); });
}

// Only fills in the name; the request is left to the button or to fetchPack.
void SwapPanel::setPackName(const QString &name)
{
    if (m_name)
        m_name->setText(name);
}

void SwapPanel::fetchPack(const QString &name)
{
    if (!m_name)
        return;
    // The name goes into the box first, because fetch takes it from there.
    m_name->setText(name);
    fetch();
}

} // namespace wensi::swap
