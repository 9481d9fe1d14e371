/*
 * Builds the works page and the chapter tree panel and carries out their buttons. Choosing an
 * entry of the works list runs activate, which takes over the work's name, folder and chapters and
 * refills the tree; making a tree item current runs openChapter, which loads the file into the
 * current document. Code here therefore opens a chapter by setting the tree's current item, and
 * raises m_filling around changes of that item that must not open anything. Page and frame are
 * optional: the widgets of a missing one stay null.
 */
#include "workspanel.h"

#include "common/rundir.h"
#include "common/ui/dialogs.h"
#include "common/ui/seams/currentdocument.h"
#include "common/ui/seams/firstshown.h"
#include "common/ui/seams/panelcontrols.h"
#include "common/ui/workbench.h"
#include "fields/treemodel.h"
#include "fields/ui/fieldtree.h"
#include "works/chapternames.h"
#include "works/worksdir.h"

#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>

namespace wensi::works {

namespace {

// NoFocus: a click on the button leaves the keyboard focus where it is. The parent owns the
// button.
QPushButton *button(QWidget *parent, const char16_t *name, const QString &caption, const QRect &geometry)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf16(name));
    b->setGeometry(geometry);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A null name is for fixed captions, which keep an empty object name.
QLabel *label(QWidget *parent, const char16_t *name, const QString &text, const QRect &geometry)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromUtf16(name));
    l->setGeometry(geometry);
    return l;
}

// The places an author keeps books: the home folder, then every mounted
// volume that holds files (not the kernel's own file systems).
QList<std::pair<QString, QString>> places()
{
    QList<std::pair<QString, QString>> result{{QStringLiteral("主文件夹"), QDir::homePath()}};
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QByteArray type = volume.fileSystemType();
        if (type == "proc" || type == "sysfs" || type == "devtmpfs" || type == "cgroup2" || type == "overlay"
            || type == "tmpfs" || type == "devpts" || type == "mqueue")
            continue;
        const QString root = volume.rootPath();
        const QString name = volume.displayName();
        // displayName falls back to the root path for a volume without a label; the path is then
        // shown once instead of twice.
        result.append({name == root ? root : name + QStringLiteral(" (") + root + u')', root});
    }
    return result;
}

} // namespace

WorksPanel::WorksPanel(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
    , m_model(new fields::TreeModel(this))
{
    if (QWidget *page = workbench.auxiliaryPage(5))
        buildPage(page);
    // The model exists by now, as buildPanel hands it to the tree.
    if (QWidget *frame = workbench.frame(QStringLiteral("目录外形框")))
        buildPanel(frame);
    workbench.provide<ActiveWork>(this);
    workbench.provide<WorkSwitch>(this);
}

void WorksPanel::buildPage(QWidget *page)
{
    m_works = new QListWidget(page);
    m_works->setObjectName(QStringLiteral("目录列表框"));
    // A width of 200 or less is taken as a page not laid out yet; 1284 is used instead, which puts
    // the list at x 1154.
    const int pageWidth = page->width() > 200 ? page->width() : 1284;
    m_works->setGeometry(pageWidth - 130, 4, 125, 140);
    // Row -1 means that no entry is current; the activated work then stays as it is.
    connect(m_works, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            activate(encode(m_works->item(row)->text()));
    });

    label(page, nullptr, QStringLiteral("作品名称"), QRect(5, 6, 60, 20));
    m_nameBox = new QLineEdit(page);
    m_nameBox->setObjectName(QStringLiteral("作品名称框"));
    m_nameBox->setGeometry(65, 4, 150, 22);
    label(page, nullptr, QStringLiteral("作品路径"), QRect(5, 32, 60, 20));
    m_pathBox = new QLineEdit(page);
    m_pathBox->setObjectName(QStringLiteral("作品路径框"));
    m_pathBox->setGeometry(65, 30, 150, 22);
    QPushButton *save = button(page, u"目录保存按钮", QStringLiteral("保存"), QRect(220, 4, 50, 48));
    connect(save, &QPushButton::clicked, this, &WorksPanel::saveWork);
    QPushButton *newWork = button(page, u"新作品按钮", QStringLiteral("新作品"), QRect(690, 4, 80, 26));
    m_workbench.addTip(newWork, QStringLiteral("选择或新建一个文件夹，作为新作品加入目录表"));
    connect(newWork, &QPushButton::clicked, this, &WorksPanel::newWork);

    label(page, nullptr, QStringLiteral("当前激活名称："), QRect(5, 58, 100, 20));
    m_nameLabel = label(page, u"激活名称标签", QString(), QRect(105, 58, 170, 20));
    label(page, nullptr, QStringLiteral("当前激活路径："), QRect(5, 80, 100, 20));
    m_pathLabel = label(page, u"激活路径标签", QString(), QRect(105, 80, 170, 20));

    QPushButton *openActive = button(page, u"打开目录按钮", QStringLiteral("打开已激\n活文件夹"), QRect(5, 104, 80, 40));
    // m_folder is read at the click, so the button follows the latest activation.
    connect(openActive, &QPushButton::clicked, this, [this] {
        m_workbench.dialogs().openFolder(nativePath(m_folder));
    });
    QPushButton *openCollection =
        button(page, u"打开素材文件夹按钮", QStringLiteral("打开素材文件夹"), QRect(90, 104, 110, 40));
    connect(openCollection, &QPushButton::clicked, this, [this] {
        m_workbench.dialogs().openFolder(m_workbench.runDir().path("\\db\\caiji\\"));
    });

    m_drives = new QComboBox(page);
    m_drives->setObjectName(QStringLiteral("驱动器框1"));
    m_drives->setGeometry(280, 4, 200, 22);
    // Filled before currentIndexChanged is connected: the first entry becomes current by being
    // added, and that must not start the folder model before the page shows.
    for (const auto &[name, root] : places())
        m_drives->addItem(name, root);
    m_folderModel = new QFileSystemModel(this);
    // The tree lists folders only; the chapters found in a picked one go to m_chapters.
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folders = new QTreeView(page);
    m_folders->setObjectName(QStringLiteral("目录框1"));
    m_folders->setModel(m_folderModel);
    // Only column 0, the name, stays visible.
    for (int column = 1; column < m_folderModel->columnCount(); ++column)
        m_folders->hideColumn(column);
    m_folders->setHeaderHidden(true);
    m_folders->setGeometry(280, 30, 200, 114);
    m_chapters = new QListWidget(page);
    m_chapters->setObjectName(QStringLiteral("目录内容列表框"));
    m_chapters->setGeometry(485, 4, 200, 140);

    connect(m_drives, &QComboBox::currentIndexChanged, this,
            [this](int index) { pickDrive(m_drives->itemData(index).toString()); });
    // Taken after setModel, which gives the view a new selection model; a connection made earlier
    // would hang on the old one.
    connect(m_folders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    pickFolder(m_folderModel->filePath(current));
            });
    // The model watches and lists the disk from a thread of its own: only
    // once the page shows.
    whenFirstShown(page, this, [this] {
        m_folderModel->setRootPath(QString());
        // The first entry became current before its signal was connected, so its folder is set
        // here directly.
        pickDrive(m_drives->currentData().toString());
    });

    const std::pair<QWidget *, const char16_t *> tips[] = {
        {m_works, u"已经保存好的目录表！"},
        {m_nameBox, u"请写入你的小说作品名！"},
        {m_pathBox, u"确认小说作品路径！"},
        {m_drives, u"选择需要查询的路径！"},
        {m_folders, u"选择需要查询的路径！"},
        {m_chapters, u"显示查询到的文件夹内容！"},
    };
    for (const auto &[control, tip] : tips)
        m_workbench.addTip(control, QString::fromUtf16(tip));
    if (auto *controls = m_workbench.service<PanelControls>())
        controls->registerControl(PanelControl::WorksList, m_works);
}

void WorksPanel::buildPanel(QWidget *frame)
{
    // Sizes for a frame that has none yet: 250 by 632 gives a tree of 214 by 601 beside the button
    // column.
    const int w = frame->width() > 0 ? frame->width() : 250;
    const int h = frame->height() > 0 ? frame->height() : 632;
    auto *title = label(frame, u"字段组名标签3", QStringLiteral("作品目录"), QRect(30, 3, w - 60, 20));
    m_tree = new fields::FieldTree(frame);
    m_tree->setObjectName(QStringLiteral("目录树型框"));
    m_tree->setTreeModel(m_model);
    m_tree->setGeometry(30, 25, w - 36, h - 31);
    // Clicks, arrow keys, move and newChapter open a chapter through this one connection;
    // m_filling holds back the changes that must not.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!m_filling && current.isValid())
            openChapter();
    });
    m_tree->installEventFilter(this);

    const std::tuple<const char16_t *, const char16_t *, fields::MoveDirection> moves[] = {
        {u"上按钮", u"上", fields::MoveDirection::Up},
        {u"下按钮", u"下", fields::MoveDirection::Down},
        {u"左按钮", u"左", fields::MoveDirection::Left},
        {u"右按钮", u"右", fields::MoveDirection::Right},
    };
    // Four steps of 24 end at y 121, so the three tall buttons below stand at 129, 193 and 257.
    int y = 25;
    for (const auto &[name, caption, direction] : moves) {
        QPushButton *b = button(frame, name, QString::fromUtf16(caption), QRect(3, y, 24, 22));
        // The direction is copied into the lambda: the loop's binding refers into moves, and both
        // are gone when the button is clicked.
        connect(b, &QPushButton::clicked, this, [this, d = direction] { move(d); });
        y += 24;
    }
    // The column beside the tree is one character wide: the captions stand
    // upright.
    connect(button(frame, u"目录格式保存按钮", QStringLiteral("存\n格\n式"), QRect(3, y + 8, 24, 60)),
            &QPushButton::clicked, this, &WorksPanel::saveFormat);
    connect(button(frame, u"目录格式删除按钮", QStringLiteral("删\n格\n式"), QRect(3, y + 72, 24, 60)),
            &QPushButton::clicked, this, &WorksPanel::deleteFormat);
    QPushButton *newChapter = button(frame, u"新章节按钮", QStringLiteral("新\n章"), QRect(3, y + 136, 24, 40));
    m_workbench.addTip(newChapter, QStringLiteral("在激活的作品里建立下一章并打开"));
    connect(newChapter, &QPushButton::clicked, this, &WorksPanel::newChapter);

    if (auto *controls = m_workbench.service<PanelControls>()) {
        controls->registerControl(PanelControl::WorksTree, m_tree);
        controls->registerControl(PanelControl::WorksTitle, title);
    }
}

void WorksPanel::fillWorksList()
{
    if (!m_works)
        return;
    // Without the blocker, clearing the list could report a row change and so activate a work.
    // After the refill no entry is current, while the activated work and its tree stay as they
    // were.
    const QSignalBlocker quiet(m_works);
    m_works->clear();
    for (const Gbk &name : workNames(m_workbench.runDir()))
        m_works->addItem(decode(name));
}

void WorksPanel::setIcons(const QList<QIcon> &icons)
{
    if (m_tree)
        m_tree->setIcons(icons, 16);
}

// Saving lists the work but does not activate it, because fillWorksList refills the list silently.
void WorksPanel::saveWork()
{
    const Gbk name = encode(m_nameBox->text());
    if (!isValidWorkName(name)) {
        m_workbench.dialogs().error(QStringLiteral("错误"),
                                    QStringLiteral("作品名称不能含有“/”或“\\”，目录没有保存。"));
        return;
    }
    // The namespace is spelled out because the member of the same name hides the free function;
    // the same holds for activate, saveFormat, deleteFormat and pickFolder.
    if (!works::saveWork(m_workbench.runDir(), name, encode(m_pathBox->text()))) {
        m_workbench.dialogs().error(QStringLiteral("错误"), QStringLiteral("目录保存失败！"));
        return;
    }
    m_workbench.dialogs().information(QStringLiteral("信息："), QStringLiteral("保存完了！"));
    fillWorksList();
}

// Takes over the work and leaves the tree with no current item, so that the first chapter picked
// counts as a change and opens.
void WorksPanel::activate(const Gbk &name)
{
    const Activation work = works::activate(m_workbench.runDir(), name);
    m_name = name;
    m_folder = work.folder;
    m_active = true;
    // buildPage makes both labels, so one check stands for the two.
    if (m_nameLabel) {
        m_nameLabel->setText(decode(name));
        m_pathLabel->setText(decode(work.folder));
    }
    m_filling = true;
    // The index belongs to the old records and could point at a different chapter after
    // setRecords.
    m_openItem = -1;
    m_model->setRecords(work.chapters);
    if (m_tree)
        m_tree->setCurrentItem(-1);
    m_filling = false;
}

bool WorksPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A view that takes the keyboard focus other than by a click, with no
    // current item, makes its first item current on its own: that is not
    // the author picking a chapter, and must not open one (nor ask the save
    // question). A click picks the chapter it lands on.
    if (watched == m_tree && event->type() == QEvent::FocusIn && m_tree->currentItem() < 0 && !m_filling
        && static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason) {
        // Once the view has handled the focus, it is left with no current
        // item again, so that a click on that first chapter opens it.
        m_filling = true;
        // Queued, since the filter runs before the view sees the event. m_filling stays up until
        // the call runs, which also keeps a second focus event from posting another one.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_tree->setCurrentItem(-1);
                m_filling = false;
            },
            Qt::QueuedConnection);
    }
    // The event goes on to the view, which must still take the focus.
    return QObject::eventFilter(watched, event);
}

// Loads the tree's current chapter into the document. It leaves without loading when there is no
// document service, no current item or no path for the chapter, or when askToSave returns true.
void WorksPanel::openChapter()
{
    auto *document = m_workbench.service<CurrentDocument>();
    const int current = m_tree->currentItem();
    if (!document || current < 0)
        return;
    document->setAutoSave(false);
    const fields::TreeRecord chapter = m_model->record(current);
    const std::optional<QString> path = chapterPath(m_folder, chapter.caption, chapter.value == kGbkNamedChapter);
    if (!path)
        return;
    // The question comes only for a text changed since it was loaded; true means staying with the
    // open chapter.
    if (document->changedSinceLoad() && document->askToSave()) {
        // The chapter did not switch: the tree shows the one still open
        // again, so that a second click on the one asked for opens it.
        // After the click that asked has been handled to its end: the view
        // selects the item pressed once this returns.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // With the flag down, going back would itself call openChapter and ask again. If
                // m_openItem is -1, the tree is left with no current item.
                m_filling = true;
                m_tree->setCurrentItem(m_openItem);
                m_filling = false;
            },
            Qt::QueuedConnection);
        return;
    }
    // Cleared before the load, so that a failed one leaves no item marked as open.
    m_openItem = -1;
    // The file's name as it is on disk, so that a save goes back to this
    // file and not to another spelling of its name.
    if (document->load(*path)) {
        // Keeps what follows the last slash: /a/b/c.txt gives c.txt. Without a slash lastIndexOf
        // gives -1, and the whole path is kept.
        document->setWorksMode(path->mid(path->lastIndexOf(u'/') + 1));
        m_openItem = current;
    }
}

void WorksPanel::move(fields::MoveDirection direction)
{
    // While the subtree is taken out and put back, the view moves its
    // current item on its own; only the moved chapter opens.
    m_filling = true;
    const std::optional<int> current = fields::moveItem(*m_model, m_tree->currentItem(), direction);
    // Cleared while m_filling is up, so that setting the moved item below is a real change. If the
    // view already stood on it, no signal would come and the chapter would not open.
    if (current)
        m_tree->setCurrentItem(-1);
    m_filling = false;
    if (!current) {
        m_workbench.dialogs().information(QStringLiteral("提示"), fields::moveRefusalText(direction));
        return;
    }
    // m_filling is down again, so this runs openChapter, which records the chapter's new index
    // once it is loaded.
    m_tree->setCurrentItem(*current);
}

void WorksPanel::saveFormat()
{
    // The entry selected in the works list names the file, as the button
    // sits beside the tree of that work.
    QListWidgetItem *selected = m_works ? m_works->currentItem() : nullptr;
    // Right after fillWorksList no entry is current, and nothing is written until one is picked.
    if (!selected)
        return;
    works::saveFormat(m_workbench.runDir(), encode(selected->text()), m_model->records());
}

void WorksPanel::deleteFormat()
{
    // Goes by the activated work, not by the list entry as saveFormat does. The tree on screen
    // keeps its arrangement.
    if (m_active)
        works::deleteFormat(m_workbench.runDir(), m_name);
}

void WorksPanel::newChapter()
{
    Dialogs &dialogs = m_workbench.dialogs();
    if (!m_active) {
        dialogs.information(QStringLiteral("提示"), QStringLiteral("请先在目录表里激活一个作品。"));
        return;
    }
    // Kept in the order of the records, because nextChapterName falls back on the last caption
    // when none is numbered.
    QList<Gbk> captions;
    for (const fields::TreeRecord &record : m_model->records())
        captions.append(record.caption);
    // The suggested name, or the next free one after it: no file is
    // ever replaced.
    std::optional<Gbk> name = nextChapterName(captions);
    constexpr int kTries = 1000;
    // A taken name moves the number on by one: with 第12章 the highest in the tree and 第13章 already
    // on disk, the second round tries 第14章. The loop also ends when followingName finds nothing to
    // raise.
    for (int i = 0; i < kTries && name; ++i) {
        const std::optional<QString> path = chapterPath(m_folder, *name);
        if (!path)
            break;
        switch (createEmptyFile(*path)) {
        case NewFile::Created: {
            fields::TreeRecord record;
            record.caption = *name;
            const int item = m_model->appendChild(-1, record);
            m_workbench.setDescription(QStringLiteral("新章节：") + decode(*name));
            // Opens the chapter through currentChanged. If the author stays with a changed chapter
            // instead, the new one is still created and listed.
            if (m_tree && item >= 0)
                m_tree->setCurrentItem(item);
            return;
        }
        case NewFile::Exists:
            name = followingName(*name);
            // This continues the for loop, not the switch, so the new name is tried in the next
            // round.
            continue;
        // A failure to write ends the search at once instead of running through further names.
        case NewFile::Failed:
            dialogs.error(QStringLiteral("错误"), QStringLiteral("新章节没有建立，无法写入：") + native::shownPath(*path));
            return;
        }
    }
    // Reached when no path could be formed, no further name exists or all 1000 tries met a taken
    // name.
    dialogs.error(QStringLiteral("错误"), QStringLiteral("找不到可用的新章节名，没有建立新章节。"));
}

void WorksPanel::newWork()
{
    Dialogs &dialogs = m_workbench.dialogs();
    // The dialog is given the path box's text to start with; a cancelled dialog or an empty choice
    // changes nothing.
    const std::optional<QString> folder =
        dialogs.folderName(QStringLiteral("选择或新建作品文件夹"), m_pathBox ? m_pathBox->text() : QString());
    if (!folder || folder->isEmpty())
        return;
    const PickedFolder picked = works::pickFolder(gbkPath(*folder));
    if (workNames(m_workbench.runDir()).contains(picked.nameBox)) {
        // The same name with the same folder is no error: nothing is written, and the work is just
        // selected below. With another folder it is refused, since the listed work would otherwise
        // be redirected.
        if (workFolder(m_workbench.runDir(), picked.nameBox) != picked.pathBox) {
            dialogs.error(QStringLiteral("错误"),
                          QStringLiteral("作品“%1”已经在目录表里，指向另一个文件夹；没有覆盖。").arg(decode(picked.nameBox)));
            return;
        }
    } else if (!isValidWorkName(picked.nameBox)
               || !works::saveWork(m_workbench.runDir(), picked.nameBox, picked.pathBox)) {
        dialogs.error(QStringLiteral("错误"), QStringLiteral("目录保存失败！"));
        return;
    }
    // The refill comes before the search, so that a new name is found in the list. As it leaves no
    // entry current, setCurrentItem is a change even for the work already active, and activate
    // runs.
    fillWorksList();
    if (!m_works)
        return;
    const QList<QListWidgetItem *> found = m_works->findItems(decode(picked.nameBox), Qt::MatchExactly);
    if (!found.isEmpty())
        m_works->setCurrentItem(found.first());
}

void WorksPanel::pickDrive(const QString &root)
{
    if (root.isEmpty() || !m_folders)
        return;
    // setRootPath returns the index of the folder it now watches, which becomes the top of the
    // view.
    m_folders->setRootIndex(m_folderModel->setRootPath(root));
}

// Fills only the boxes and the chapter list: nothing is stored until saveWork runs, and the
// activated work does not change.
void WorksPanel::pickFolder(const QString &folder)
{
    const PickedFolder picked = works::pickFolder(gbkPath(folder));
    m_pathBox->setText(decode(picked.pathBox));
    m_nameBox->setText(decode(picked.nameBox));
    m_chapters->clear();
    for (const native::NativeName &chapter : picked.chapters)
        m_chapters->addItem(chapter.shown());
}

} // namespace wensi::works
