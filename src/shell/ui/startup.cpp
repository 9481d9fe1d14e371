// The start-up sequence of the main window. The order is fixed: each
// subsystem adds its line at its step, and nothing that is missing on disk
// stops the start.
#include "mainwindow.h"

#include "appearance.h"
#include "backdrop.h"
#include "darktheme.h"
#include "focusmode.h"
#include "keycolour.h"
#include "panelarranger.h"
#include "picturebutton.h"

#include "assist/ui/corpuspanel.h"
#include "cloud/ui/cloudclient.h"
#include "assist/ui/typingmonitor.h"
#include "common/listers.h"
#include "common/ui/seams/firstshown.h"
#include "common/ui/seams/paragraphalignment.h"
#include "desk/ui/deskpanel.h"
#include "document/ui/documentcontroller.h"
#include "document/ui/editortools.h"
#include "fields/ui/annotationpanel.h"
#include "fields/ui/fieldpanel.h"
#include "fields/ui/hotkeybox.h"
#include "fields/ui/systemhotkeys.h"
#include "fields/ui/quickstartup.h"
#include "shell/tips.h"
#include "shell/toolbarentries.h"
#include "revisions/ui/revisiondesk.h"
#include "stats/ui/statspanel.h"
#include "swap/ui/swappanel.h"
#include "templates/ui/tagoptions.h"
#include "templates/ui/templatepanel.h"
#include "works/ui/workspanel.h"

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

namespace wensi::shell {

void MainWindow::step(int number)
{
    m_startUpSteps.append(number);
}

void MainWindow::startUp()
{
    // Step 1: the main window onto the backdrop window's rectangle.
    step(1);
    setGeometry(m_backdrop->geometry().left(), m_backdrop->geometry().top(), 1284, 797);

    // Step 2: the transparent key colour (drawn by KeyColour from the backdrop).
    step(2);

    // Step 3: editor and search box fonts, the font-size slider at 12.
    step(3);
    applyStartFonts();

    // Step 4: the document state: file mode, the temporary text file.
    step(4);
    m_document = new document::DocumentController(*this, this);
    connectDocument();

    prepareFirstWindow();
}

void MainWindow::prepareFirstWindow()
{
    // Step 13's transparent editor ("编辑框透明" ticked), step 14's barrier,
    // step 17's sizes, step 18's button bar and step 19's toolbar strip are
    // the shell's own: they are on the first window, whenever the panels
    // come.
    for (QAction *action : menu(QStringLiteral("透明模式"))->actions()) {
        if (action->text() == QStringLiteral("编辑框透明"))
            action->setChecked(true);
    }
    m_arranger->setBarrierOn(true);
    m_barSize = layout::ButtonBarSize::Large;
    m_arranger->setMode(layout::Mode::Maximised);
    layOutButtonBar();
    buildToolbarIcons();
    toolbarAction(QStringLiteral("激活"))->setChecked(true);
    m_arranger->relayout();
}

void MainWindow::finishStartUp()
{
    if (m_startedUp)
        return;
    m_startedUp = true;
    dropInputGuard();
    runLaterSteps();
    emit startedUp();
}

namespace {

// Input that reaches the program before the later steps ran: they run
// first, so that no handler meets a panel still to be built.
class InputGuard : public QObject
{
public:
    InputGuard(MainWindow *window)
        : QObject(window)
        , m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            m_window->finishStartUp();
            return false;
        default: return QObject::eventFilter(watched, event);
        }
    }

private:
    MainWindow *m_window;
};

} // namespace

void MainWindow::guardInputUntilStarted()
{
    m_inputGuard = new InputGuard(this);
}

void MainWindow::dropInputGuard()
{
    if (!m_inputGuard)
        return;
    // No longer asked about any event; deleted later, as this may run
    // inside its own filter.
    QCoreApplication::instance()->removeEventFilter(m_inputGuard);
    m_inputGuard->deleteLater();
    m_inputGuard = nullptr;
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    // After this paint has reached the screen.
    if (!m_startedUp && !m_finishQueued) {
        m_finishQueued = true;
        QTimer::singleShot(0, this, &MainWindow::finishStartUp);
    }
}

void MainWindow::runLaterSteps()
{
    // Step 5: the field tree may expand and collapse.
    step(5);
    auto *fieldPanel = new fields::FieldPanel(*this, this);
    fieldPanel->allowExpandAndCollapse();

    // Step 6: the field tree's icon set from "\img\ziduan\".
    step(6);
    fieldPanel->buildIcons();

    // Step 7: the field library list and the selected field group.
    step(7);
    fieldPanel->openLibrary();

    // Step 8: the quick replacement list from "\tihuan\".
    step(8);
    new templates::TagOptions(*this, this);
    new templates::TemplatePanel(*this, this);
    fields::startQuickReplacement(*this, this);

    // Step 9: the whole main window takes dropped files; pictures go to the
    // field annotation.
    step(9);
    setAcceptDrops(true);
    new fields::AnnotationPanel(*this, this);

    // Step 10: the backup rotation moves on; its folder and files listed.
    step(10);
    (new document::EditorTools(*this, this))->advanceBackupRotation();
    new swap::SwapPanel(*this, this);
    // The typing monitor follows the document and the backups it drives.
    assist::startTypingMonitor(*this, this);

    // Step 11: the collection categories from "\db\caiji\".
    step(11);
    (new assist::CorpusPanel(*this, this))->startUp();

    // Step 12: the works list from "\db\mulu\".
    step(12);
    auto *worksPanel = new works::WorksPanel(*this, this);
    worksPanel->fillWorksList();
    // The daily figures follow the edits and saves of the works written.
    new stats::StatsPanel(*this, this);

    // Step 13: the editor shows the backdrop ("编辑框透明" ticked, on the
    // first window already); the colour controls.
    step(13);
    new Appearance(*this);

    // Step 14: the barrier on (on the first window already); its check box
    // 屏障选择框 (Appearance) shows the arranger's flag.
    step(14);

    // Step 15: the hotkey letters and the field hotkeys.
    step(15);
    (new fields::HotkeyBox(*this, *fieldPanel->model(), fields::SystemHotkeys::forPlatform(), this))->registerAll();

    // Step 16: the cloud client's constants.
    step(16);
    new cloud::CloudClient(*this, this);

    // Step 17: button bar size "2", layout mode "最大化" (set for the first
    // window).
    step(17);

    // Step 18: the editor into its frame, the button bar and its pictures
    // (on the first window), the pictures of the pop-up panels.
    step(18);
    loadPanelPictures();

    // Step 19: the icon strips of the works tree and of the toolbar (the
    // toolbar's on the first window).
    step(19);
    buildWorksIcons();
    worksPanel->setIcons(m_worksIcons);
    new desk::DeskPanel(*this, this); // the author's desk in the menu 写作
    new FocusMode(*this);
    new DarkTheme(*this);
    new revisions::RevisionDesk(*this, this); // snapshots; where the author left off

    // The shell's own controls get their tips; the name label moves the
    // editor frame.
    applyTips();
    // The backup panel set the button from its box.
    toolbarAction(QStringLiteral("激活"))->setChecked(true);
    m_arranger->relayout();
}

void MainWindow::applyStartFonts()
{
    // The search box (宋体 9) and the size slider (12) start as the editor
    // tools make them.
    m_editor->setFont(QFont(QStringLiteral("宋体"), 12));
}

void MainWindow::connectDocument()
{
    const auto onAction = [this](QMenu *m, const char16_t *text, auto slot) {
        for (QAction *a : m->actions()) {
            if (a->text() == QString::fromUtf16(text))
                connect(a, &QAction::triggered, m_document, slot);
        }
    };
    QMenu *file = menu(QStringLiteral("文件"));
    onAction(file, u"&N.新建", [this] { m_document->newDocument(); });
    onAction(file, u"&O.打开", [this] { m_document->open(); });
    onAction(file, u"&S.保存", [this] { m_document->save(); });
    onAction(file, u"&A.另存为", [this] { m_document->saveAs(); });
    onAction(file, u"&P.打印", [this] { m_document->print(); });
    connect(toolbarAction(QStringLiteral("新建")), &QAction::triggered, m_document, [this] { m_document->newDocument(); });
    connect(toolbarAction(QStringLiteral("打开")), &QAction::triggered, m_document, [this] { m_document->open(); });
    connect(toolbarAction(QStringLiteral("保存")), &QAction::triggered, m_document, [this] { m_document->save(); });
    connect(toolbarAction(QStringLiteral("另存")), &QAction::triggered, m_document, [this] { m_document->saveAs(); });
    connect(toolbarAction(QStringLiteral("打印")), &QAction::triggered, m_document, [this] { m_document->print(); });

    const auto button = [this](const char16_t *name) { return m_barButtons.value(QString::fromUtf16(name)); };
    connect(button(u"文本保存按钮"), &QAbstractButton::clicked, m_document, [this] { m_document->save(); });
    connect(button(u"打开文件按钮"), &QAbstractButton::clicked, m_document, [this] { m_document->open(); });
    connect(button(u"撤销按钮"), &QAbstractButton::clicked, m_editor, &QTextEdit::undo);
    connect(button(u"剪切按钮"), &QAbstractButton::clicked, m_editor, &QTextEdit::cut);
    connect(button(u"复制按钮"), &QAbstractButton::clicked, m_editor, &QTextEdit::copy);
    connect(button(u"粘贴按钮"), &QAbstractButton::clicked, m_editor, &QTextEdit::paste);
    connect(button(u"放大面板按钮"), &QAbstractButton::clicked, m_arranger, &PanelArranger::maximiseEditor);
    const std::pair<const char16_t *, Qt::Alignment> alignments[] = {
        {u"段落左按钮", Qt::AlignLeft}, {u"段落中按钮", Qt::AlignHCenter}, {u"段落右按钮", Qt::AlignRight}};
    for (const auto &[name, alignment] : alignments) {
        connect(button(name), &QAbstractButton::clicked, this, [this, alignment = alignment] {
            if (auto *paragraphs = service<ParagraphAlignment>())
                paragraphs->alignParagraphs(alignment);
        });
    }
}

void MainWindow::loadPanelPictures()
{
    // Each read when its panel first shows: none of them is on the first
    // window.
    const auto picture = [this](const char16_t *frameName, const char16_t *file) {
        QWidget *panel = frame(QString::fromUtf16(frameName));
        if (!panel)
            return;
        m_pendingPictures.insert(panel, m_runDir.path(encode(QString::fromUtf16(file))));
        whenFirstShown(panel, this, [this, panel] { applyPendingPicture(panel); });
    };
    picture(u"列表图片框", u"/img/pz/jiemian/fuwu.jpg");
    picture(u"登录图片框", u"/img/pz/jiemian/denglu.jpg");
    picture(u"用户管理框", u"/img/pz/jiemian/denglu.jpg");
    picture(u"快捷设定框", u"/img/pz/jiemian/kuaijie.jpg");
}

void MainWindow::applyPendingPicture(QWidget *panel)
{
    const auto pending = m_pendingPictures.find(panel);
    if (pending == m_pendingPictures.end())
        return;
    const QPixmap pixmap(pending.value());
    m_pendingPictures.erase(pending);
    if (pixmap.isNull())
        return;
    QPalette palette = panel->palette();
    palette.setBrush(QPalette::Window, QBrush(pixmap));
    panel->setPalette(palette);
}

void MainWindow::applyPendingPictures()
{
    const QList<QWidget *> panels = m_pendingPictures.keys();
    for (QWidget *panel : panels)
        applyPendingPicture(panel);
}

namespace {

// The icons of a folder's ".ico" files as a strip of 16 by 16 images, added
// two at a time; an odd last icon is left out.
QList<QIcon> iconStrip(const QString &folder)
{
    QList<QIcon> strip;
    const QList<Gbk> names = listers::files(folder, QByteArray("ico"));
    for (qsizetype i = 0; i + 1 < names.size(); i += 2) {
        for (qsizetype j = i; j <= i + 1; ++j) {
            const QPixmap pixmap = QIcon(folder + u'/' + decode(names.at(j)) + QStringLiteral(".ico")).pixmap(16, 16);
            strip.append(QIcon(pixmap));
        }
    }
    return strip;
}

} // namespace

void MainWindow::buildWorksIcons()
{
    m_worksIcons = iconStrip(m_runDir.path(QByteArray("\\img\\mulu")));
}

void MainWindow::buildToolbarIcons()
{
    const QList<QIcon> toolbar = iconStrip(m_runDir.path(QByteArray("\\img\\daohan")));
    for (const ToolbarEntry &entry : toolbarEntries()) {
        if (entry.kind == ToolbarEntry::Separator || entry.icon < 0)
            continue;
        if (entry.icon < toolbar.size())
            toolbarAction(entry.text)->setIcon(toolbar.at(entry.icon));
    }
}

void MainWindow::applyTips()
{
    // The shell's own controls; a panel gives its controls their tips and
    // registers its title labels (PanelControls).
    for (const auto &[name, tip] : tips()) {
        const QList<QWidget *> controls = findChildren<QWidget *>(name);
        for (QWidget *control : controls)
            addTip(control, tip);
    }
    m_arranger->watchTitle(m_nameLabel, frame(QStringLiteral("编辑框的外形框")));
    QWidget *cloud = frame(QStringLiteral("列表图片框"));
    m_arranger->watchTitle(cloud, cloud);
}

} // namespace wensi::shell
