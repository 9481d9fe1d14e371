// The menu tree of the main window. "文件" and "写作" are on the menu bar;
// the other menus are containers for the pop-up menus of the controls.
// "写作" is filled by the author's desk (statistics, conversion, checks).
#include "mainwindow.h"

#include "keycolour.h"
#include "panelarranger.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace wensi::shell {

namespace {

// These match the greys the surface and the frames are built with in mainwindow.cpp, so that
// unticking a transparency item gives them back their first look. A change there has to be made
// here too.
const QColor kFormGrey(128, 128, 128);
const QColor kPanelGrey(236, 236, 236);
// The toggle handler compares these two by address, not by text. The table below must therefore
// use the constants themselves; a fresh literal with the same characters might not be recognised.
constexpr const char16_t *kBackground = u"主窗口背景";
constexpr const char16_t *kEditor = u"超级编辑框";

// The items of the transparency menu and their regions: the shell's own
// (the background, the editor, the frames) by name, the panels' controls by
// the role they registered under.
struct TransparencyItem
{
    // The menu text, and also the key by which followTransparency() finds the item's action again,
    // so it has to be unique in the table.
    const char16_t *item;
    const char16_t *frame; // nullptr for a panel's control
    // Counts only where frame is null. The entries with a frame leave it at the zero value, which
    // may equal a real role.
    PanelControl control;
};

constexpr TransparencyItem kTransparencyItems[] = {
    {u"背景透明", kBackground, {}},
    {u"编辑框透明", kEditor, {}},
    {u"编辑框外框透明", u"编辑框的外形框", {}},
    {u"字段框透明", nullptr, PanelControl::FieldTree},
    {u"字段外框透明", u"字段插入外形框", {}},
    {u"目录框透明", nullptr, PanelControl::WorksTree},
    {u"目录外框透明", u"目录外形框", {}},
    {u"监控框透明", nullptr, PanelControl::MonitorBox},
    {u"监控外框透明", u"监控外形框", {}},
    {u"续写框透明", nullptr, PanelControl::ContinuationBox},
    {u"续写外框透明", u"续写外形框", {}},
};

// The object name is the text exactly as given, with its mnemonic sign: the save item is named
// "&S.保存", not "S.保存".
QAction *addItem(QMenu *menu, const char16_t *text, const QKeySequence &shortcut = {})
{
    QAction *action = menu->addAction(QString::fromUtf16(text));
    action->setObjectName(QString::fromUtf16(text));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

} // namespace

// Completes a tick that came too early. If 目录框透明 is ticked while no works tree is registered, the
// toggle handler finds no target and does nothing; when the tree registers as
// PanelControl::WorksTree, this finds the ticked action and applies it.
void MainWindow::followTransparency(PanelControl role)
{
    // A control registered after its item was ticked shows the backdrop too.
    for (const TransparencyItem &region : kTransparencyItems) {
        // Entries with a frame are skipped before their role could match by its zero value.
        if (region.frame || region.control != role)
            continue;
        const QString text = QString::fromUtf16(region.item);
        for (QAction *action : menu(QStringLiteral("透明模式"))->actions()) {
            if (action->text() == text && action->isChecked())
                m_keyColour->setTransparent(m_arranger->control(role), true, kPanelGrey);
        }
    }
}

void MainWindow::createMenus()
{
    const auto make = [this](const char16_t *title, QWidget *parent) {
        auto *m = new QMenu(QString::fromUtf16(title), parent);
        m->setObjectName(QString::fromUtf16(title));
        // menu() finds menus by title, so titles must differ across the whole tree, submenus
        // included; a repeated title would hide the earlier menu from the lookup.
        m_menus.insert(m->title(), m);
        return m;
    };

    QMenu *file = make(u"文件", this);
    menuBar()->addMenu(file);
    addItem(file, u"&N.新建", QKeySequence(Qt::CTRL | Qt::Key_N));
    addItem(file, u"&O.打开", QKeySequence(Qt::CTRL | Qt::Key_O));
    addItem(file, u"&S.保存", QKeySequence(Qt::CTRL | Qt::Key_S));
    addItem(file, u"&A.另存为");
    file->addSeparator();
    addItem(file, u"&P.打印", QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addSeparator();
    // Leaving by the menu goes through closeEvent(), so the save question is asked here as well.
    connect(addItem(file, u"&X.退出"), &QAction::triggered, this, &QWidget::close);
    menuBar()->addMenu(make(u"写作", this));

    // The hidden containers.
    QMenu *fieldGroup = make(u"字段组", this);
    QMenu *panelOps = make(u"界面操作", fieldGroup);
    fieldGroup->addMenu(panelOps);
    QMenu *outer = make(u"外边框设置", panelOps);
    panelOps->addMenu(outer);
    for (const char16_t *t : {u"无边", u"直线", u"划线", u"点线", u"点划线", u"双点划线"})
        addItem(outer, t);
    QMenu *inner = make(u"内边框设置", panelOps);
    panelOps->addMenu(inner);
    for (const char16_t *t : {u"无边框", u"凹入式", u"凸出式", u"浅凹入式", u"镜框式", u"单线边框式"})
        addItem(inner, t);
    QMenu *fieldEdit = make(u"字段编辑", fieldGroup);
    fieldGroup->addMenu(fieldEdit);
    addItem(fieldEdit, u"字段组保存");
    connect(addItem(fieldEdit, u"载入面板"), &QAction::triggered, this, [this] { showAuxiliary(0); });
    fieldEdit->addSeparator();
    addItem(fieldEdit, u"加内容");
    addItem(fieldEdit, u"加子内容");
    addItem(fieldEdit, u"字体设置面板");
    fieldEdit->addSeparator();
    addItem(fieldEdit, u"删除");
    addItem(fieldEdit, u"清空");

    QMenu *panels = make(u"面板", this);
    QMenu *windowMenu = make(u"打开窗口", panels);
    panels->addMenu(windowMenu);
    QMenu *modes = make(u"界面模式", windowMenu);
    windowMenu->addMenu(modes);
    // The key colour and the arranger are created after the menus. The handlers reach them through
    // the window when they run, not while the menus are being built.
    connect(addItem(modes, u"左|字段 目录 中|编辑 右|监控 续写"), &QAction::triggered, this,
            [this] { m_arranger->fourPanels(); });
    QMenu *transparency = make(u"透明模式", windowMenu);
    windowMenu->addMenu(transparency);
    // Each item lets one region show the backdrop; unticked it is opaque.
    for (const TransparencyItem &region : kTransparencyItems) {
        QAction *action = addItem(transparency, region.item);
        action->setCheckable(true);
        // The table entry is captured by value; its texts are literals and outlive the handler.
        connect(action, &QAction::toggled, this, [this, region](bool on) {
            // Picks the widget from the entry: 背景透明 gives the surface, 编辑框透明 the editor, 目录外框透明
            // the frame 目录外形框, and 字段框透明, which has no frame, the control registered as FieldTree.
            QWidget *target = region.frame == kBackground ? m_surface
                              : region.frame == kEditor   ? m_editor
                              : region.frame              ? frame(QString::fromUtf16(region.frame))
                                                          : m_arranger->control(region.control);
            // A panel's control may not be registered yet. The tick stays on the action, and
            // followTransparency() applies it later.
            if (target)
                m_keyColour->setTransparent(target, on, region.frame == kBackground ? kFormGrey : kPanelGrey);
        });
    }

    QMenu *findMenu = make(u"查找框右键", panels);
    panels->addMenu(findMenu);
    addItem(findMenu, u"粘贴内容");
    QMenu *noteMenu = make(u"注释框右键", panels);
    panels->addMenu(noteMenu);
    addItem(noteMenu, u"粘贴文本");
    QMenu *monitorMenu = make(u"监控框右键", panels);
    panels->addMenu(monitorMenu);
    addItem(monitorMenu, u"粘贴内容到这里");
    QMenu *editorMenu = make(u"编辑框右键", panels);
    panels->addMenu(editorMenu);
    connect(addItem(editorMenu, u"撤销"), &QAction::triggered, m_editor, &QTextEdit::undo);
    editorMenu->addSeparator();
    // The editor handles these keys itself; the menu only shows them.
    connect(addItem(editorMenu, u"全选", QKeySequence(Qt::CTRL | Qt::Key_A)), &QAction::triggered, m_editor,
            &QTextEdit::selectAll);
    connect(addItem(editorMenu, u"剪切", QKeySequence(Qt::CTRL | Qt::Key_X)), &QAction::triggered, m_editor,
            &QTextEdit::cut);
    connect(addItem(editorMenu, u"复制", QKeySequence(Qt::CTRL | Qt::Key_C)), &QAction::triggered, m_editor,
            &QTextEdit::copy);
    connect(addItem(editorMenu, u"粘贴", QKeySequence(Qt::CTRL | Qt::Key_V)), &QAction::triggered, m_editor,
            &QTextEdit::paste);
    // The widget context keeps this menu from claiming Ctrl+C and the other keys for the whole
    // window, where other text fields need them too. The loop covers the actions added so far; the
    // two added below have no shortcut.
    for (QAction *a : editorMenu->actions())
        a->setShortcutContext(Qt::WidgetShortcut);
    addItem(editorMenu, u"复制并加入字段组");
    addItem(editorMenu, u"复制并打开注释");
    QMenu *continuationMenu = make(u"续写窗", panels);
    panels->addMenu(continuationMenu);
    connect(addItem(continuationMenu, u"续写库导入打开"), &QAction::triggered, this, [this] { showAuxiliary(1); });

    // The drop-down buttons of the toolbar: the arrow pops up the menu, the
    // main part does nothing.
    for (const auto &[button, menuTitle] : {std::pair{u"界面", u"界面模式"}, std::pair{u"透明", u"透明模式"}}) {
        QAction *action = toolbarAction(QString::fromUtf16(button));
        // The cast gives null when the action has no tool button on the toolbar, and the menu is
        // then not attached.
        if (auto *tool = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(action))) {
            // The button shows the same menu object as the 打开窗口 menu, so a tick set in one place
            // appears in the other.
            tool->setMenu(menu(QString::fromUtf16(menuTitle)));
            tool->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
}

} // namespace wensi::shell
