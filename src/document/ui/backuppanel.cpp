/*
 * Backs up the editor text on every change and offers the backup folders for browsing, restoring
 * and resetting. A change runs backUp, which takes a path from m_backups and the text pieces from
 * the mirror and queues them on m_writer, whose own thread encodes and writes them. In the other
 * direction, choosing a folder fills the file list, and clicking a file loads it into the preview
 * or the editor. Resetting a folder and closing the window first wait for the writer to finish.
 */
#include "backuppanel.h"

#include "common/ui/editorops.h"
#include "common/ui/seams/auxiliarypanel.h"
#include "common/ui/seams/panelcontrols.h"
#include "common/ui/workbench.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <utility>

namespace wensi::document {

// Without an auxiliary page the constructor stops early: the controls stay null, no text change is
// connected and isActive reports false. The queued slot empties the writer's result list, which
// would otherwise grow with each backup. m_mirror is initialised from m_editor and so has to be
// declared after it.
BackupPanel::BackupPanel(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
    , m_editor(workbench.editor())
    , m_backups(workbench.runDir())
    , m_mirror(TextMirror::of(m_editor->document()))
{
    // Whether a backup was written or overtaken changes nothing here.
    connect(&m_writer, &TextWriter::finished, this, [this] { m_writer.takeResults(); }, Qt::QueuedConnection);
    workbench.provide<ChangeBackup>(this);
    QWidget *page = workbench.auxiliaryPage(3);
    if (!page)
        return;
    auto *about = new QLabel(QStringLiteral("备份文库 | 点击以下内容可打开备份，备份会自动循环在10个文件夹中，每次启动软件都会自动改写下一组"),
                             page);
    about->setWordWrap(true);
    m_folders = new QListWidget(page);
    m_folders->setObjectName(QStringLiteral("备份目录列表框"));
    // Rows are added in folder order, so a row number doubles as the folder number wherever the
    // list is read or set.
    for (int i = 0; i < Backups::kFolders; ++i)
        m_folders->addItem(QString::number(i));
    m_files = new QListWidget(page);
    m_files->setObjectName(QStringLiteral("自动备份列表框"));
    m_preview = new QTextEdit(page);
    m_preview->setObjectName(QStringLiteral("自动备份浏览框"));
    m_preview->setAcceptRichText(false);
    if (auto *controls = workbench.service<PanelControls>())
        controls->registerControl(PanelControl::BackupPreview, m_preview);
    workbench.addTip(m_folders, QStringLiteral("当前轮换的备份目录！"));
    workbench.addTip(m_files, QStringLiteral("当前的备份目录中的备份文件表！"));
    workbench.addTip(m_preview, QStringLiteral("备份文件预览框！"));
    // Radio buttons with the same parent exclude each other, so checking one of these two unchecks
    // the other and restore finds a single choice.
    m_toPreview = new QRadioButton(QStringLiteral("点选后在浏览区查看"), page);
    m_toPreview->setObjectName(QStringLiteral("在浏览区恢复框"));
    m_toPreview->setChecked(true);
    m_toEditor = new QRadioButton(QStringLiteral("点选后直接在编辑区恢复"), page);
    m_toEditor->setObjectName(QStringLiteral("在编辑区恢复框"));
    m_active = new QCheckBox(QStringLiteral("激活自动备份"), page);
    m_active->setObjectName(QStringLiteral("自动备份激活框"));
    m_active->setChecked(true);
    auto *latestCaption = new QLabel(QStringLiteral("最近备份名："), page);
    m_latest = new QLabel(page);
    m_latest->setObjectName(QStringLiteral("最近备份标签"));
    auto *reset = new QPushButton(QStringLiteral("重置"), page);
    reset->setObjectName(QStringLiteral("重置该目录按钮"));

    auto *options = new QVBoxLayout;
    options->addWidget(m_toPreview);
    options->addWidget(m_toEditor);
    options->addWidget(m_active);
    auto *latestRow = new QHBoxLayout;
    latestRow->addWidget(latestCaption);
    latestRow->addWidget(m_latest, 1);
    options->addLayout(latestRow);
    options->addWidget(reset);
    options->addStretch();
    auto *grid = new QGridLayout(page);
    // The shell places and sizes the frame; the controls fit into it.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(about, 0, 0, 1, 4);
    grid->addWidget(m_folders, 1, 0);
    grid->addWidget(m_files, 1, 1);
    grid->addWidget(m_preview, 1, 2);
    grid->addLayout(options, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 6);
    grid->setColumnStretch(3, 2);

    // A folder is listed whenever it is chosen and on every click on it, the
    // chosen one included: backups written since the last listing show up.
    connect(m_folders, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0)
            return;
        listFolder(row);
        // Tells the itemClicked that follows the same press not to list a second time. A row
        // changed by keyboard or by advanceRotation sets it too, and the next press clears it
        // before it can mislead.
        m_listedByPress = true;
    });
    connect(m_folders, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // A click that chose a new folder has listed it already.
        if (!std::exchange(m_listedByPress, false))
            listFolder(m_folders->row(item));
    });
    m_folderViewport = m_folders->viewport();
    // Mouse presses reach a list's viewport, not the list itself. The filter sees the press before
    // the list does, so the flag is cleared before a row change can set it.
    m_folderViewport->installEventFilter(this);
    connect(m_files, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { restore(item->text()); });
    connect(reset, &QPushButton::clicked, this, &BackupPanel::resetFolder);
    // Opening the tab lists the chosen folder again: the page is shown when
    // its tab is chosen and when the panel that holds it opens. A click on
    // the tab that is already chosen shows nothing new, so it lists too.
    m_page = page;
    page->installEventFilter(this);
    // Climbs to the nearest enclosing tab widget, at whatever depth the page sits in it; outer
    // ones are not connected.
    for (QWidget *up = page->parentWidget(); up; up = up->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(up)) {
            connect(tabs, &QTabWidget::tabBarClicked, this, [this, tabs, page](int index) {
                // Both tests are needed: the click must be on this page's tab, and the page must
                // already be in front. Switching to it from another tab is handled by the Show
                // event.
                if (tabs->widget(index) == page && tabs->currentWidget() == page)
                    refresh();
            });
            break;
        }
    }
    // The same for its tab on the window's strip, through the shell.
    if (auto *auxiliary = workbench.service<AuxiliaryPanel>()) {
        auxiliary->watchReopening(this, [this](int shown) {
            if (shown == AuxiliaryPanel::Backups)
                refresh();
        });
    }
    // Closing the main window waits for the last backups.
    m_mainWindow = workbench.mainWindow();
    m_mainWindow->installEventFilter(this);
    m_toolbarButton = workbench.toolbarAction(QStringLiteral("激活"));
    if (m_toolbarButton) {
        m_toolbarButton->setCheckable(true);
        // The button takes over the box's state before the two are tied together. Their mutual
        // connections do not loop, because toggled is emitted only when the state really changes.
        m_toolbarButton->setChecked(m_active->isChecked());
        connect(m_toolbarButton, &QAction::toggled, m_active, &QCheckBox::setChecked);
        connect(m_active, &QCheckBox::toggled, m_toolbarButton, &QAction::setChecked);
    }
    // Makes the first connection to textChanged; until here no edit starts a backup.
    setMonitorDriven(false);
}

// Chooses whether text changes start backups by themselves; when driven, backUp runs only if it is
// called. The old connection is dropped first in either case, since calling this twice with false
// would otherwise queue two backups per change.
void BackupPanel::setMonitorDriven(bool driven)
{
    disconnect(m_onTextChange);
    if (!driven)
        m_onTextChange = connect(m_editor, &QTextEdit::textChanged, this, &BackupPanel::backUp);
}

bool BackupPanel::isActive() const
{
    return m_active && m_active->isChecked();
}

void BackupPanel::advanceRotation()
{
    const int folder = m_backups.advanceRotation();
    const Backups::Limits limits = m_backups.limits();
    TextWriter::BackupLimits writerLimits;
    writerLimits.bytesPerSecond = limits.bytesPerSecond;
    writerLimits.folderCap = limits.folderCap;
    m_writer.setBackupLimits(writerLimits);
    if (!m_folders)
        return;
    // Setting the row that is already current emits no signal, so that folder is listed directly;
    // for another row currentRowChanged does the listing.
    if (m_folders->currentRow() == folder)
        listFolder(folder);
    else
        m_folders->setCurrentRow(folder);
}

// Destroying m_writer writes what is still queued and joins its thread, so this can block for a
// while.
BackupPanel::~BackupPanel() = default;

bool BackupPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only pointers are compared: events also come while the watched
    // widgets are being taken apart.
    if (watched == m_page && event->type() == QEvent::Show)
        refresh();
    else if (watched == m_folderViewport && event->type() == QEvent::MouseButtonPress)
        m_listedByPress = false;
    else if (watched == m_mainWindow && event->type() == QEvent::Close)
        flush();
    // Watched events are only observed and go on to their widgets.
    return QObject::eventFilter(watched, event);
}

void BackupPanel::backUp()
{
    if (!isActive() || !m_mirror)
        return;
    TextWriter::Job job;
    job.kind = TextWriter::Kind::Backup;
    job.path = m_backups.take();
    job.text = m_mirror->chunks();
    // A backup still waiting in the queue is replaced by this one, so during fast typing some of
    // the paths taken are never written. The label below names the newest path taken, which may
    // not be on disk yet.
    m_writer.submit(std::move(job));
    if (m_latest)
        m_latest->setText(decode(m_backups.latestLabel()));
}

// Blocks the calling thread until the queue is empty and the running job is done; the writer skips
// its rest between backups meanwhile.
void BackupPanel::flush()
{
    m_writer.flush();
}

int BackupPanel::selectedFolder() const
{
    return m_folders ? m_folders->currentRow() : -1;
}

void BackupPanel::listFolder(int folder)
{
    // Cleared before the check, so having no folder chosen (-1) leaves an empty list rather than
    // the previous folder's files.
    m_files->clear();
    if (folder < 0)
        return;
    for (const Gbk &name : m_backups.list(folder))
        m_files->addItem(decode(name));
}

// Loads the named file of the chosen folder. The name is encoded back to GBK, the form in which
// m_backups listed it before it was decoded for display.
void BackupPanel::restore(const QString &name)
{
    const int folder = selectedFolder();
    if (folder < 0)
        return;
    if (m_toPreview->isChecked())
        m_preview->setPlainText(editorops::toEditorText(m_backups.read(folder, encode(name))));
    else if (m_toEditor->isChecked())
        editorops::replaceText(m_editor, m_backups.read(folder, encode(name)));
}

void BackupPanel::refresh()
{
    listFolder(selectedFolder());
}

void BackupPanel::resetFolder()
{
    const int folder = selectedFolder();
    if (folder < 0)
        return;
    // A backup on its way into the folder would land after the reset.
    flush();
    m_backups.reset(folder);
    // The writer adds up the sizes of its own backups for the folder cap. Emptying a different
    // folder leaves those files in place, so they must go on counting.
    if (folder == m_backups.folder())
        m_writer.forgetBackups();
    listFolder(folder);
}

} // namespace wensi::document
