/*
 * Shows the server's catalogue of one pack type, twenty entries to a page, and starts the download
 * or opening of the entry whose button is pressed. showType fetches the catalogue; it and the
 * paging methods then call resetPage, fillPage and, for templates, markLocalTemplates. That order
 * matters, because filling relies on cleared slots and marking reads the descriptions back from
 * the boxes. launchSlot also takes the description from its box and chooses the action by m_type,
 * which stays -1 until a type has been shown.
 */
#include "cloudclient.h"

#include "clientparts.h"

#include "common/ui/seams/firstshown.h"

#include "cloud/protocol.h"

#include "common/listers.h"
#include "common/ui/dialogs.h"
#include "common/ui/seams/cloudlibrary.h"
#include "common/ui/seams/templatepacks.h"
#include "common/ui/workbench.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace wensi::cloud {

using namespace clientparts;

namespace {

// Both the page step and the number of slot controls; it must equal the size of the slot arrays in
// the class, since at() throws beyond their end.
constexpr int kSlots = 20;

// Colours as the launcher gives them (blue, silver, the neutral grey).
const QColor kBlue(0, 0, 255);
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kNeutral(0xEC, 0xEC, 0xEC);


void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // A plain child widget does not paint its Window colour unless this is set.
    widget->setAutoFillBackground(true);
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

} // namespace

// ---- Launcher ----------------------------------------------------------------

void CloudClient::buildLauncher()
{
    // Without the page m_series stays null; showType then returns early, so m_type stays -1 and
    // launchSlot does nothing.
    QWidget *page = m_workbench.cloudPage(0);
    if (!page)
        return;
    auto *box = new QVBoxLayout(page);
    box->setSizeConstraint(QLayout::SetNoConstraint);
    box->setContentsMargins(2, 2, 2, 2);
    box->setSpacing(1);
    auto *types = new QHBoxLayout;
    // The position in kTypes is also the type number given to showType, so the table must keep the
    // order of kFields to kSamples.
    for (int t = 0; t < 5; ++t) {
        QPushButton *b = button(page, kTypes[t].button, kTypes[t].caption);
        types->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, t] { showType(t); });
    }
    m_series = named(new QLineEdit(QStringLiteral("1"), page), QStringLiteral("序号类型框"));
    m_series->setMaximumWidth(40);
    types->addWidget(m_series);
    QPushButton *previous = button(page, u"前页按钮", u"前页");
    QPushButton *next = button(page, u"后页按钮", u"后页");
    types->addWidget(previous);
    types->addWidget(next);
    box->addLayout(types);
    connect(previous, &QPushButton::clicked, this, &CloudClient::previousPage);
    connect(next, &QPushButton::clicked, this, &CloudClient::nextPage);

    // Slots 1 to 10 lie in 层框1 to 层框10, 11 to 20 in 层框13 and 层框17 to 层框25.
    auto *slotGrid = new QGridLayout;
    slotGrid->setSpacing(1);
    for (int k = 0; k < kSlots; ++k) {
        const int frameNumber = k < 10 ? k + 1 : (k == 10 ? 13 : k + 6);
        auto *frame = named(new QFrame(page), QStringLiteral("层框%1").arg(frameNumber));
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(1);
        m_bars.at(size_t(k)) = named(new QFrame(frame), QStringLiteral("前色框%1").arg(k + 1));
        m_bars.at(size_t(k))->setFixedWidth(6);
        m_descriptions.at(size_t(k)) = named(new QLineEdit(frame), QStringLiteral("说明框%1").arg(k + 1));
        m_descriptions.at(size_t(k))->setReadOnly(true);
        m_slotButtons.at(size_t(k)) = named(new QPushButton(QStringLiteral("启动"), frame), QStringLiteral("启动按钮%1").arg(k + 1));
        row->addWidget(m_bars.at(size_t(k)));
        row->addWidget(m_descriptions.at(size_t(k)), 1);
        row->addWidget(m_slotButtons.at(size_t(k)));
        // Ten rows, filled column by column: k = 13 goes to row 3 of the second column.
        slotGrid->addWidget(frame, k % 10, k / 10);
        setBackground(m_bars.at(size_t(k)), kNeutral);
        connect(m_slotButtons.at(size_t(k)), &QPushButton::clicked, this, [this, k] { launchSlot(k + 1); });
    }
    box->addLayout(slotGrid, 1);
}

// Needed before each fillPage, which writes text only into slots that have an entry; without it a
// short last page would keep descriptions and template marks of the page before.
void CloudClient::resetPage()
{
    for (int k = 0; k < kSlots; ++k) {
        m_descriptions.at(size_t(k))->clear();
        setTextColour(m_descriptions.at(size_t(k)), Qt::black);
        m_blue.at(size_t(k)) = false;
        setBackground(m_bars.at(size_t(k)), kNeutral);
        m_slotButtons.at(size_t(k))->setText(QStringLiteral("导入"));
    }
}

void CloudClient::fillPage()
{
    for (int k = 0; k < kSlots; ++k) {
        // With 45 entries and m_offset 40, slots 0 to 4 show entries 40 to 44 and the other
        // fifteen stay empty with a silver bar.
        const qsizetype line = m_offset + k;
        const bool filled = line < m_catalogue.size();
        if (filled)
            m_descriptions.at(size_t(k))->setText(decode(m_catalogue.at(line)));
        // For samples the bars keep the neutral grey from resetPage.
        if (m_type != kSamples)
            setBackground(m_bars.at(size_t(k)), filled ? kBlue : kSilver);
    }
}

void CloudClient::listLocalTemplates()
{
    // Read when the template type is shown and after a template download; turning pages uses the
    // list as it stands.
    m_localTemplates = listers::folders(m_workbench.runDir().path("\\moban\\m\\"));
}

void CloudClient::markLocalTemplates()
{
    for (int k = 0; k < kSlots; ++k) {
        const Gbk description = encode(m_descriptions.at(size_t(k))->text());
        // An empty slot never counts as local. The whole description must equal a folder name, the
        // form in which downloadTemplate makes the folder.
        const bool local = !description.isEmpty() && m_localTemplates.contains(description);
        // Kept besides the text colour because importTemplate decides by it whether to open the
        // pack or download it.
        m_blue.at(size_t(k)) = local;
        setTextColour(m_descriptions.at(size_t(k)), local ? kBlue : QColor(Qt::black));
    }
}

void CloudClient::showType(int type)
{
    m_controls->ensure();
    if (!m_series)
        return;
    // The page is emptied before the request, and an error reply yields an empty catalogue, so
    // entries of the previous type do not remain.
    resetPage();
    m_type = type;
    m_catalogue = catalogueEntries(get(catalogueUrl(m_settings.baseUrl(), kTypes[type].code, encode(m_series->text()))));
    m_offset = 0;
    if (type == kTemplates)
        listLocalTemplates();
    fillPage();
    if (type == kTemplates)
        markLocalTemplates();
}

void CloudClient::nextPage()
{
    m_controls->ensure();
    // With 40 entries the step from offset 0 to 20 is allowed, and at 20 the sum reaches 40 and
    // the page stays.
    if (m_offset + kSlots >= m_catalogue.size()) {
        m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("已经到页末"));
        return;
    }
    m_offset += kSlots;
    resetPage();
    fillPage();
    if (m_type == kTemplates)
        markLocalTemplates();
}

void CloudClient::previousPage()
{
    m_controls->ensure();
    if (m_offset == 0) {
        m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("已经到首页"));
        return;
    }
    // The offset starts at 0 and moves only in steps of kSlots, so past the test above it is at
    // least kSlots and cannot become negative.
    m_offset -= kSlots;
    resetPage();
    fillPage();
    if (m_type == kTemplates)
        markLocalTemplates();
}

// Slots count from 1 here, while the arrays count from 0.
void CloudClient::launchSlot(int slot)
{
    m_controls->ensure();
    if (slot < 1 || slot > kSlots || m_type < 0)
        return;
    const Gbk description = encode(m_descriptions.at(size_t(slot - 1))->text());
    if (description.isEmpty())
        return;
    const Gbk code = packCode(description);
    // A QTabWidget keeps its pages in an inner stacked widget, so the tabs are two parents up. If
    // something else is there, the cast gives null and showPage does nothing.
    auto *tabs = m_workbench.cloudPage(0) ? qobject_cast<QTabWidget *>(m_workbench.cloudPage(0)->parentWidget()->parentWidget())
                                          : nullptr;
    const auto showPage = [&](int index) {
        if (tabs)
            tabs->setCurrentIndex(index);
    };
    switch (m_type) {
    case kFields:
        showPage(1);
        if (m_fieldPackName)
            m_fieldPackName->setText(decode(code));
        // Takes the pack name from the box, so the code has to be in m_fieldPackName before this
        // call.
        importFieldPack();
        break;
    case kSwaps:
        showPage(2);
        if (auto *swaps = m_workbench.service<SwapPage>())
            swaps->fetchPack(decode(code));
        break;
    case kContinuations:
        showPage(3);
        if (m_continuationName)
            m_continuationName->setText(decode(code));
        // Reads m_continuationName in the same way, hence the order.
        downloadContinuation();
        break;
    case kTemplates:
        importTemplate(slot);
        break;
    default:
        break;
    }
}

void CloudClient::importTemplate(int slot)
{
    const Gbk description = encode(m_descriptions.at(size_t(slot - 1))->text());
    // A template already on disk is opened and its tab shown. Any other is downloaded, and since
    // the slot is marked when the folder has arrived, a second press then opens it.
    if (m_blue.at(size_t(slot - 1))) {
        if (auto *packs = m_workbench.service<TemplatePacks>())
            packs->openPack(description);
        if (QWidget *page = m_workbench.cloudPage(4)) {
            if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget()))
                tabs->setCurrentIndex(4);
        }
        return;
    }
    downloadTemplate(description);
}

} // namespace wensi::cloud
