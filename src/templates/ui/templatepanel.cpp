#include "templatepanel.h"

#include "settingspanel.h"
#include "tagoptions.h"

#include "common/ui/dialogs.h"
#include "common/ui/seams/auxiliarypanel.h"
#include "common/ui/seams/firstshown.h"
#include "common/ui/seams/panelcontrols.h"
#include "common/ui/workbench.h"
#include "templates/generator.h"
#include "templates/templatepack.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include <functional>

namespace wensi::templates {

namespace {

QPlainTextEdit *hiddenBox(QWidget *page, const QString &name)
{
    auto *box = new QPlainTextEdit(page);
    box->setObjectName(name);
    box->setVisible(false);
    return box;
}

// The pack box lists the packs anew each time it opens, so that a pack
// unpacked meanwhile is there.
class PackBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;

    void showPopup() override
    {
        // The list must be refilled before the base class opens the popup, which shows the items
        // present at that moment.
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

// Only for display: line ends are reduced to "\n", so the text of a box no longer matches the
// bytes it came from.
QString shown(const Gbk &text)
{
    return decode(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

TemplatePanel::TemplatePanel(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
{
    m_page = workbench.auxiliaryPage(AuxiliaryPanel::Templates);
    if (!m_page)
        return;
    // The page's controls when it first shows (or at once, see WhenNeeded);
    // a pack opened from elsewhere builds them first.
    m_controls = new WhenNeeded({m_page}, this, [this] { buildPage(); });
    workbench.provide<TemplatePacks>(this);
}

void TemplatePanel::buildPage()
{
    Workbench &workbench = m_workbench;
    auto *packs = new PackBox(m_page);
    packs->beforePopup = [this] { listPacks(); };
    m_packs = packs;
    m_packs->setObjectName(QStringLiteral("模板包选择框"));
    m_packs->setGeometry(5, 4, 150, 22);
    workbench.addTip(m_packs, QStringLiteral("本地的模板包，选定其一即可打开！"));
    m_templates = new QListWidget(m_page);
    m_templates->setObjectName(QStringLiteral("标签模板列表框"));
    m_templates->setGeometry(5, 30, 150, 115);

    m_generate = new QPushButton(QStringLiteral("生成内容"), m_page);
    m_generate->setObjectName(QStringLiteral("生成内容按钮"));
    m_generate->setGeometry(400, 4, 90, 26);
    m_reload = new QCheckBox(QStringLiteral("自动处理#标签"), m_page);
    m_reload->setObjectName(QStringLiteral("随机框1"));
    m_reload->setChecked(true);
    m_reload->setGeometry(400, 34, 120, 20);
    m_progress = new QProgressBar(m_page);
    m_progress->setObjectName(QStringLiteral("集合模版进度条"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setGeometry(400, 58, 120, 16);
    auto *insert = new QPushButton(QStringLiteral("插入正文"), m_page);
    insert->setObjectName(QStringLiteral("插入正文按钮"));
    insert->setGeometry(400, 80, 90, 26);
    workbench.addTip(insert, QStringLiteral("把生成的内容插入正文的光标处"));
    connect(insert, &QPushButton::clicked, this, &TemplatePanel::insertIntoChapter);

    m_output = new QPlainTextEdit(m_page);
    m_output->setObjectName(QStringLiteral("集合模版生成"));
    m_output->setGeometry(m_page->width() - 490, 4, 480, 142);
    workbench.addTip(m_output, QStringLiteral("模板生成内容区域！"));
    if (auto *controls = workbench.service<PanelControls>())
        controls->registerControl(PanelControl::TemplateOutput, m_output);

    m_expanded = hiddenBox(m_page, QStringLiteral("拼凑标签模板框1"));
    m_blockSource = hiddenBox(m_page, QStringLiteral("拼凑临时框1"));
    m_working = hiddenBox(m_page, QStringLiteral("拼凑临时框2"));
    m_values = new QListWidget(m_page);
    m_values->setObjectName(QStringLiteral("执行因果变量列表框"));
    m_values->setVisible(false);

    m_settings = new SettingsPanel(workbench, m_page, this);

    connect(m_templates, &QListWidget::currentRowChanged, this, [this] { loadTemplate(); });
    connect(m_packs, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            openPack(encode(m_packs->itemText(index)));
    });
    connect(m_generate, &QPushButton::clicked, this, &TemplatePanel::generate);
    listPacks();
}

void TemplatePanel::insertIntoChapter()
{
    if (m_controls)
        m_controls->ensure();
    QTextEdit *editor = m_workbench.editor();
    const QString passage = m_output->toPlainText();
    if (!editor || passage.isEmpty()) {
        m_workbench.setDescription(QStringLiteral("没有生成的内容可以插入"));
        return;
    }
    // One edit of the chapter, undone in one step; the clipboard stays.
    QTextCursor cursor = editor->textCursor();
    cursor.beginEditBlock();
    cursor.insertText(passage);
    cursor.endEditBlock();
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    editor->setFocus();
}

void TemplatePanel::listPacks()
{
    if (!m_packs)
        return;
    const QSignalBlocker blocker(m_packs);
    m_packs->clear();
    for (const Gbk &pack : packNames(m_workbench.runDir()))
        m_packs->addItem(decode(pack));
    // A pack that is not in the list gives -1, which leaves the box without a selection.
    m_packs->setCurrentIndex(m_packs->findText(decode(m_pack)));
}

void TemplatePanel::openPack(const Gbk &pack)
{
    if (m_controls)
        m_controls->ensure();
    if (!m_page || !isPackName(pack))
        return;
    {
        const QSignalBlocker blocker(m_templates);
        m_templates->clear();
        m_pack = pack;
        for (const Gbk &name : templateNames(m_workbench.runDir(), pack))
            m_templates->addItem(decode(name));
        m_templates->setCurrentRow(0);
    }
    listPacks();
    m_settings->fill(pack);
    loadTemplate();
}

void TemplatePanel::loadTemplate()
{
    if (m_controls)
        m_controls->ensure();
    const QListWidgetItem *item = m_templates ? m_templates->currentItem() : nullptr;
    const Gbk name = item ? encode(item->text()) : Gbk();
    m_expandedText = templates::loadTemplate(m_workbench.runDir(), m_pack, name,
                                             TagOptions::categorySameOrder(m_page),
                                             TagOptions::categoryDepth(m_page));
    m_expanded->setPlainText(shown(m_expandedText));
}

void TemplatePanel::generate()
{
    if (m_controls)
        m_controls->ensure();
    if (!m_page || m_running)
        return;
    if (auto *panel = m_workbench.service<AuxiliaryPanel>())
        panel->showPage(AuxiliaryPanel::Templates);
    m_running = true;
    run();
    m_running = false;
}

void TemplatePanel::run()
{
    m_progress->setValue(1);
    // Loading again takes up the category options as they are now; otherwise the run uses the text
    // loaded last.
    if (m_reload->isChecked())
        loadTemplate();
    if (m_expandedText.isEmpty()) {
        m_workbench.dialogs().information(QStringLiteral("提示信息"), QStringLiteral("请选择模板！"));
        return;
    }
    m_output->clear();
    RunOptions options;
    options.pack = m_pack;
    options.mode = TagOptions::generatorMode(m_page);
    // The conversion to the private base WorkingLists is possible only inside the class.
    options.lists = this;
    options.progress = [this](int position) {
        // A position of 100 is held back, so that the bar is full only after the boxes below have
        // been filled.
        if (position < 100)
            m_progress->setValue(position);
    };
    const RunResult result = templates::generate(m_workbench.runDir(), m_expandedText, options);
    m_working->setPlainText(shown(result.text));
    m_blockSource->setPlainText(shown(result.blockSource));
    m_output->setPlainText(shown(result.text));
    m_progress->setValue(100);
}

void TemplatePanel::listTags(const QList<Gbk> &tags)
{
    // The list is the one TagOptions made on this page, found by its name.
    TagOptions::showWorkingList(m_page, tags);
}

void TemplatePanel::clearValues()
{
    m_values->clear();
}

void TemplatePanel::appendValue(const Gbk &value)
{
    m_values->addItem(decode(value));
}

} // namespace wensi::templates
