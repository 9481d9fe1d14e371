/*
 * Builds and runs the user's view of a field library: a tree of fields with its move and display
 * buttons, and a page that lists the stored groups and sets the values for new fields. A group
 * chosen in the list is loaded from its file into the tree model, the edit menu and the buttons
 * change that model, and saving writes the model's records back to a file. The path box is shared
 * state: both loading and saving take their folder from its text, and refilling the list rewrites
 * it. The constructor must create the model first, then the tree, and only then the import box and
 * the menus that use them.
 */
#include "fieldpanel.h"

#include "fieldimport.h"

#include "common/files.h"
#include "common/listers.h"
#include "common/ui/dialogs.h"
#include "common/ui/seams/auxiliarypanel.h"
#include "common/ui/seams/panelcontrols.h"
#include "common/ui/workbench.h"
#include "fields/fieldedit.h"
#include "fields/fieldlibrary.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include <functional>

namespace wensi::fields {

namespace {

// The object name is more than a label: allowExpandAndCollapse finds its two buttons again by it,
// so a renamed button is silently passed over there.
QPushButton *button(QWidget *parent, const char16_t *name, const char16_t *text, const QRect &geometry,
                    bool toggle = false)
{
    auto *b = new QPushButton(QString::fromUtf16(text), parent);
    b->setObjectName(QString::fromUtf16(name));
    b->setGeometry(geometry);
    b->setCheckable(toggle);
    return b;
}

QLineEdit *edit(QWidget *parent, const char16_t *name, const QString &text, const QRect &geometry)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromUtf16(name));
    e->setGeometry(geometry);
    return e;
}

QLabel *label(QWidget *parent, const char16_t *text, const QRect &geometry)
{
    auto *l = new QLabel(QString::fromUtf16(text), parent);
    l->setGeometry(geometry);
    return l;
}

// Compares the full visible text and looks only at the menu's own entries, not inside submenus.
// Returns null when nothing matches, which callers must check unless they have just added the item
// themselves.
QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// One table serves three places: the items of the fallback menu, the wiring in wireMenus and the
// check marks in setBorder. The texts must equal those of the shell's menu, since actions are
// matched by text and an entry without a match is skipped.
const std::pair<const char16_t *, FieldTree::Border> kBorders[] = {
    {u"无边框", FieldTree::Border::None},          {u"凹入式", FieldTree::Border::Sunken},
    {u"凸出式", FieldTree::Border::Raised},        {u"浅凹入式", FieldTree::Border::ShallowSunken},
    {u"镜框式", FieldTree::Border::Frame},         {u"单线边框式", FieldTree::Border::SingleLine},
};

const char16_t *const kInfoTitle = u"信息：";

// The group list: an entry is selected by a click (every click, even on the
// entry already selected, so that the click after the warning loads) or by
// moving the selection with the keyboard.
class GroupList : public QListWidget
{
public:
    using QListWidget::QListWidget;
    // The class has no Q_OBJECT macro and so no signals of its own; a plain callback takes that
    // part. It may stay empty, which keyPressEvent checks.
    std::function<void(QListWidgetItem *)> onKeyboardSelection;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The base class moves the selection, so the current item is noted before and compared
        // after. Pressing Down on the last row leaves it the same and reports nothing, and so does
        // a key that moves nothing; without the comparison such keys would load the group again.
        QListWidgetItem *before = currentItem();
        QListWidget::keyPressEvent(event);
        if (currentItem() && currentItem() != before && onKeyboardSelection)
            onKeyboardSelection(currentItem());
    }
};

} // namespace

FieldPanel::FieldPanel(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
{
    setObjectName(QStringLiteral("FieldPanel"));
    // Must exist before buildFieldPanel, which hands it to the tree.
    m_model = new TreeModel(this);
    // Without its frame or page (a bare workbench) the panel keeps its
    // controls on a hidden widget of its own, so that every operation works.
    const auto orFallback = [this](QWidget *place) {
        if (place)
            return place;
        // Created at most once: if both the frame and the page are missing, the controls of both
        // share this one widget. The panel owns it through the unique_ptr, while a frame or page
        // from the workbench is not owned here.
        if (!m_fallback)
            m_fallback = std::make_unique<QWidget>();
        return m_fallback.get();
    };
    buildFieldPanel(orFallback(workbench.frame(QStringLiteral("字段插入外形框"))));
    buildLibraryPage(orFallback(workbench.auxiliaryPage(0)));
    // Needs the tree made by buildFieldPanel, as does wireMenus, which connects to it and makes it
    // the parent of fallback menus.
    m_import = new FieldImport(workbench, *m_tree, this);
    wireMenus();
}

FieldPanel::~FieldPanel() = default;

void FieldPanel::buildFieldPanel(QWidget *frame)
{
    const int w = frame->width() > 0 ? frame->width() : 250;
    const int h = frame->height() > 0 ? frame->height() : 632;
    m_tree = new FieldTree(frame);
    m_tree->setTreeModel(m_model);
    m_tree->setGeometry(27, 25, w - 32, h - 33);
    m_groupLabel = new QLabel(QStringLiteral("字段组名"), frame);
    m_groupLabel->setObjectName(QStringLiteral("字段组名标签"));
    m_groupLabel->setGeometry(27, 3, w - 170, 20);
    auto *contentLabel = new QLabel(QStringLiteral("字段内容"), frame);
    contentLabel->setObjectName(QStringLiteral("字段内容标签"));
    contentLabel->setGeometry(w - 140, 3, 110, 20);

    const std::pair<const char16_t *, const char16_t *> moves[] = {
        {u"字段上按钮", u"上"}, {u"字段下按钮", u"下"}, {u"字段左按钮", u"左"}, {u"字段右按钮", u"右"}};
    // Runs parallel to moves: entry i of one belongs to entry i of the other, so both must be
    // changed together.
    const MoveDirection directions[] = {MoveDirection::Up, MoveDirection::Down, MoveDirection::Left,
                                        MoveDirection::Right};
    // The buttons stand 24 apart, at y = 25, 49, 73 and 97; the last ends at 119, above the lock
    // buttons at 130.
    for (int i = 0; i < 4; ++i) {
        QPushButton *b = button(frame, moves[i].first, moves[i].second, QRect(2, 25 + 24 * i, 22, 22));
        const MoveDirection d = directions[i];
        connect(b, &QPushButton::clicked, this, [this, d] { move(d); });
    }
    QPushButton *expandLock = button(frame, u"展开锁定选择框", u"展", QRect(2, 130, 22, 22), true);
    connect(expandLock, &QPushButton::toggled, m_tree, &FieldTree::setExpandLocked);
    QPushButton *collapseLock = button(frame, u"收缩锁定选择框", u"缩", QRect(2, 154, 22, 22), true);
    connect(collapseLock, &QPushButton::toggled, m_tree, &FieldTree::setCollapseLocked);

    QPushButton *rootLines = button(frame, u"根部框", u"根", QRect(2, 190, 22, 22), true);
    connect(rootLines, &QPushButton::toggled, m_tree, &FieldTree::setRootLines);
    QPushButton *buttons = button(frame, u"折点框", u"折", QRect(2, 214, 22, 22), true);
    // Checked before the connection is made, so the tree gets no call from it. The button only
    // shows the tree's starting state, and the two have to agree; the same holds for the
    // connecting lines below.
    buttons->setChecked(true);
    connect(buttons, &QPushButton::toggled, m_tree, &FieldTree::setButtons);
    QPushButton *lines = button(frame, u"连线框", u"线", QRect(2, 238, 22, 22), true);
    lines->setChecked(true);
    connect(lines, &QPushButton::toggled, m_tree, &FieldTree::setLines);

    // The service may be absent, as on a bare workbench; the controls then work without being
    // registered.
    if (auto *controls = m_workbench.service<PanelControls>()) {
        controls->registerControl(PanelControl::FieldTree, m_tree);
        controls->registerControl(PanelControl::FieldGroupLabel, m_groupLabel);
        controls->registerControl(PanelControl::FieldContentLabel, contentLabel);
    }
}

void FieldPanel::buildLibraryPage(QWidget *page)
{
    label(page, u"本机字段组", QRect(5, 6, 62, 20));
    m_groupName = edit(page, u"字段组名框", QString(), QRect(70, 4, 150, 22));
    connect(button(page, u"字段组保存按钮", u"保存字段组", QRect(225, 4, 80, 22)), &QPushButton::clicked, this,
            &FieldPanel::saveGroup);
    label(page, u"字段库路径", QRect(5, 32, 62, 20));
    m_pathBox = edit(page, u"字段库路径框", QString(), QRect(70, 30, 150, 22));
    connect(button(page, u"字段库路径更改", u"路径更改", QRect(225, 30, 80, 22)), &QPushButton::clicked, this,
            &FieldPanel::changeLibraryFolder);

    m_bold = new QCheckBox(QStringLiteral("加粗"), page);
    m_bold->setObjectName(QStringLiteral("加粗选择框"));
    m_bold->setGeometry(5, 58, 60, 22);
    m_sameName = new QCheckBox(QStringLiteral("同组可重名"), page);
    m_sameName->setObjectName(QStringLiteral("重名选择框"));
    m_sameName->setGeometry(70, 58, 110, 22);
    m_sameName->setChecked(true);
    // This button and the one for the selected image are separate toggles, not a pair that exclude
    // each other: either, both or neither may be on. They decide which number boxes chooseIcon
    // fills.
    m_imageChoice = button(page, u"图片索引选择按钮", u"图片序号", QRect(5, 84, 62, 22), true);
    m_imageChoice->setChecked(true);
    m_image = edit(page, u"图片索引编辑框", QStringLiteral("0"), QRect(70, 84, 40, 22));
    m_selectedChoice = button(page, u"热点索引选择按钮", u"热点序号", QRect(115, 84, 62, 22), true);
    m_selectedImage = edit(page, u"热点索引编辑框", QStringLiteral("0"), QRect(180, 84, 40, 22));
    label(page, u"项目序号", QRect(5, 112, 62, 20));
    m_value = edit(page, u"项目数值编辑框", QStringLiteral("0"), QRect(70, 110, 40, 22));

    QPushButton *background = button(page, u"背景颜色选择器", u"背景颜色", QRect(225, 58, 80, 22));
    connect(background, &QPushButton::clicked, this, [this] {
        // The dialog returns an empty optional when no colour is chosen, and the tree then keeps
        // its present one.
        if (auto c = m_workbench.dialogs().color(m_tree->backgroundColor()))
            m_tree->setBackgroundColor(*c);
    });
    QPushButton *text = button(page, u"文本颜色选择器", u"文字颜色", QRect(225, 84, 80, 22));
    connect(text, &QPushButton::clicked, this, [this] {
        if (auto c = m_workbench.dialogs().color(m_tree->textColor()))
            m_tree->setTextColor(*c);
    });

    connect(button(page, u"载入图片组按钮", u"载入图标", QRect(310, 4, 70, 22)), &QPushButton::clicked, this,
            &FieldPanel::buildIcons);
    m_iconExtension = new QComboBox(page);
    m_iconExtension->setObjectName(QStringLiteral("图片组图片后续框"));
    m_iconExtension->setEditable(true);
    m_iconExtension->addItems({QStringLiteral("ico"), QStringLiteral("png"), QStringLiteral("bmp")});
    m_iconExtension->setGeometry(385, 4, 60, 22);
    m_iconSize = edit(page, u"图片组大小框", QStringLiteral("16"), QRect(450, 4, 35, 22));
    m_iconNames = new QListWidget(page);
    m_iconNames->setObjectName(QStringLiteral("图片组列表框"));
    // Never shown: it holds the names of all picture files found, including those that yield no
    // picture.
    m_iconNames->hide();
    m_iconChooser = new QListWidget(page);
    m_iconChooser->setObjectName(QStringLiteral("图标超级列表框"));
    m_iconChooser->setViewMode(QListView::IconMode);
    m_iconChooser->setMovement(QListView::Static);
    m_iconChooser->setGeometry(310, 30, 420, 115);
    connect(m_iconChooser, &QListWidget::itemClicked, this, &FieldPanel::chooseIcon);

    // A page not yet laid out reports a width too small to place the list from the right edge.
    // With 1284 the list starts at 1154 and ends at 1279, leaving a margin of 5.
    const int pageWidth = page->width() > 200 ? page->width() : 1284;
    auto *groupList = new GroupList(page);
    // Keyboard and mouse take separate ways to the same selectGroup. Listening to a change of the
    // current item instead would miss a second click on the same entry, which is what loads after
    // the warning.
    groupList->onKeyboardSelection = [this](QListWidgetItem *item) { selectGroup(encode(item->text())); };
    m_groupList = groupList;
    m_groupList->setObjectName(QStringLiteral("字段库列表框"));
    m_groupList->setGeometry(pageWidth - 130, 4, 125, 140);
    connect(m_groupList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { selectGroup(encode(item->text())); });
    if (auto *controls = m_workbench.service<PanelControls>())
        controls->registerControl(PanelControl::FieldLibraryList, m_groupList);

    const std::pair<QWidget *, const char16_t *> tips[] = {
        {m_groupList, u"本地字段库列表，点击即可打开！"},
        {m_groupName, u"此栏为本地保存的字段组名！"},
        {m_pathBox, u"此栏为更换本地字段存储路径，留空保存则为默认软件目录下路径！"},
        {m_iconChooser, u"树型字段框内图标列表！"},
        {m_image, u"显示的图标序号！"},
        {m_selectedImage, u"显示的图标热点序号！"},
        {m_iconSize, u"图标大小设定，通用16，其他包括24 32 等！"},
        {m_bold, u"加粗字段！"},
        {background, u"树型字段框内背景颜色！"},
        {text, u"树型字段框内文字颜色！"},
    };
    for (const auto &[control, tip] : tips)
        m_workbench.addTip(control, QString::fromUtf16(tip));
}

// Only the item that opens the library page is connected here. The others are found by text and
// connected in wireMenus, just as for the shell's menu, so the texts in both places must stay
// equal.
QMenu *FieldPanel::fallbackMenus()
{
    // Without the shell's menu tree (a bare workbench) the panel keeps its
    // own pop-up menus with the same items.
    auto *edit = new QMenu(QStringLiteral("字段编辑"), m_tree);
    edit->setObjectName(QStringLiteral("字段编辑"));
    for (const char16_t *t : {u"字段组保存", u"载入面板"})
        edit->addAction(QString::fromUtf16(t));
    edit->addSeparator();
    for (const char16_t *t : {u"加内容", u"加子内容", u"字体设置面板"})
        edit->addAction(QString::fromUtf16(t));
    edit->addSeparator();
    for (const char16_t *t : {u"删除", u"清空"})
        edit->addAction(QString::fromUtf16(t));
    connect(actionNamed(edit, QStringLiteral("载入面板")), &QAction::triggered, this, [this] {
        if (auto *auxiliary = m_workbench.service<AuxiliaryPanel>())
            auxiliary->showPage(AuxiliaryPanel::FieldLibrary);
    });
    return edit;
}

void FieldPanel::wireMenus()
{
    m_editMenu = m_workbench.menu(QStringLiteral("字段编辑"));
    if (!m_editMenu)
        m_editMenu = fallbackMenus();
    // The menu is the context object, so the connection ends when the menu is destroyed and the
    // lambda cannot pop up a deleted one.
    connect(m_tree, &FieldTree::contextMenuAt, m_editMenu, [this](const QPoint &at) { m_editMenu->popup(at); });
    const std::pair<const char16_t *, std::function<void()>> items[] = {
        {u"字段组保存", [this] { saveGroup(); }},  {u"加内容", [this] { addField(false); }},
        {u"加子内容", [this] { addField(true); }}, {u"字体设置面板", [this] { chooseFont(); }},
        {u"删除", [this] { deleteCurrent(); }},    {u"清空", [this] { clearTree(); }},
    };
    // connect stores its own copy of run, so the handlers outlive this local table. An item that
    // the menu lacks is skipped.
    for (const auto &[text, run] : items) {
        if (QAction *a = actionNamed(m_editMenu, QString::fromUtf16(text)))
            connect(a, &QAction::triggered, this, run);
    }

    QMenu *inner = m_workbench.menu(QStringLiteral("内边框设置"));
    if (!inner) {
        inner = new QMenu(QStringLiteral("内边框设置"), m_tree);
        inner->setObjectName(QStringLiteral("内边框设置"));
        for (const auto &[text, border] : kBorders)
            inner->addAction(QString::fromUtf16(text));
    }
    // The group is a child of the menu and goes with it. Being exclusive, it keeps one border
    // checked when the user picks another.
    auto *group = new QActionGroup(inner);
    group->setExclusive(true);
    for (const auto &[text, border] : kBorders) {
        QAction *a = actionNamed(inner, QString::fromUtf16(text));
        if (!a)
            continue;
        a->setCheckable(true);
        // Only sets the mark; the tree is not told, so its starting border has to be the single
        // line as well.
        a->setChecked(border == FieldTree::Border::SingleLine);
        group->addAction(a);
        m_borderActions.append(a);
        // A structured binding cannot be captured by a lambda in C++17, hence the plain copy.
        const FieldTree::Border b = border;
        connect(a, &QAction::triggered, this, [this, b] { setBorder(b); });
    }
}

// Releases both locks on the tree directly and then unchecks the buttons to match. A checked
// button emits toggled when it is cleared and so calls the same setter again with false, which
// changes nothing more.
void FieldPanel::allowExpandAndCollapse()
{
    m_tree->setExpandLocked(false);
    m_tree->setCollapseLocked(false);
    for (const char16_t *name : {u"展开锁定选择框", u"收缩锁定选择框"}) {
        if (auto *b = m_tree->parentWidget()->findChild<QPushButton *>(QString::fromUtf16(name)))
            b->setChecked(false);
    }
}

// Reads the picture files with the chosen extension and fills the tree's icon list and the chooser
// from the same sequence, so that the row picked in the chooser is the image index a field uses.
void FieldPanel::buildIcons()
{
    const Gbk extension = encode(m_iconExtension->currentText());
    int size = fieldNumber(m_iconSize->text());
    // Zero or a negative size cannot be used for scaling, so the usual 16 takes its place.
    if (size <= 0)
        size = 16;
    const QString folder = m_workbench.runDir().path("\\img\\ziduan\\");
    const QList<Gbk> names = listers::files(folder, extension);
    m_iconNames->clear();
    QList<QIcon> icons;
    for (const Gbk &name : names) {
        m_iconNames->addItem(decode(name));
        // Read by the name on disk, which Qt could not open if it is GBK bytes.
        QBuffer file;
        // A file that cannot be read becomes an empty buffer, so the reader returns a null image
        // and the file is left out below, without a message. The data must be set before the
        // buffer is opened.
        file.setData(readFile(folder + decode(name) + u'.' + decode(extension)).value_or(QByteArray()));
        file.open(QIODevice::ReadOnly);
        QImageReader reader(&file, extension);
        const QImage image = reader.read();
        // A file that yields no picture adds none: later pictures move down.
        if (!image.isNull())
            icons.append(QIcon(QPixmap::fromImage(
                image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))));
    }
    m_tree->setIcons(icons, size);
    m_iconChooser->clear();
    m_iconChooser->setIconSize(QSize(size, size));
    // There is one entry per file name, but only as many icons as pictures were read. With five
    // names of which the second fails, entries 0 to 3 carry icons, entry 1 shows the third file's
    // picture and entry 4 has none. The numbers still agree with the tree's icon list.
    for (int k = 0; k < names.size(); ++k) {
        auto *item = new QListWidgetItem(QString::number(k), m_iconChooser);
        if (k < icons.size())
            item->setIcon(icons[k]);
    }
}

// The row number is the image index. With both toggles on, one click writes it to both boxes; with
// both off, it writes nothing.
void FieldPanel::chooseIcon(QListWidgetItem *item)
{
    const QString k = QString::number(m_iconChooser->row(item));
    if (m_imageChoice->isChecked())
        m_image->setText(k);
    if (m_selectedChoice->isChecked())
        m_selectedImage->setText(k);
}

void FieldPanel::openLibrary()
{
    // Must come first: it puts the resolved folder into the path box, whose text is checked next.
    fillGroupList();
    // A stored folder that is no complete path here (one written on Windows,
    // say) lists nothing and loads nothing, without a word: the message about
    // it is for the author's own entry in the path box.
    if (!isValidLibraryFolder(encode(m_pathBox->text())))
        return;
    // If no entry is current after the refill, an empty name is passed on and goes through the
    // same checks as a clicked one.
    QListWidgetItem *selected = m_groupList->currentItem();
    selectGroup(selected ? encode(selected->text()) : Gbk());
}

// Besides the list, this rewrites the path box with the resolved folder's text, so a path typed
// there but not stored is replaced. Clearing the list deletes its items; pointers to them must not
// be kept across this call.
void FieldPanel::fillGroupList()
{
    const LibraryFolder library = resolveLibraryFolder(m_workbench.runDir());
    m_pathBox->setText(decode(library.pathBoxText));
    m_groupList->clear();
    for (const Gbk &name : listGroups(library.folder))
        m_groupList->addItem(decode(name));
}

// Takes the folder from what the path box shows now, not from the stored setting. The error
// message is given here, so callers just return when ok is false. A path is returned even then and
// must not be used.
QString FieldPanel::loadingFolderPath(bool *ok)
{
    const Gbk pathText = encode(m_pathBox->text());
    *ok = isValidLibraryFolder(pathText);
    if (!*ok)
        m_workbench.dialogs().error(QStringLiteral("错误"), invalidLibraryFolderText());
    return loadingFolder(m_workbench.runDir(), pathText);
}

// With unsaved changes it takes two calls to load: the first shows the notice, clears the mark and
// leaves the tree alone; the second finds the mark cleared and replaces the tree's content.
void FieldPanel::selectGroup(const Gbk &entry)
{
    if (m_fieldsChanged) {
        m_workbench.dialogs().information(
            QString::fromUtf16(kInfoTitle),
            QStringLiteral("字段内容可能有变化，谨慎提示一次！若不保存请忽略本信息，重新点击即可。"));
        m_fieldsChanged = false;
        return;
    }
    bool ok = false;
    const QString folder = loadingFolderPath(&ok);
    if (!ok)
        return;
    // Nothing has been changed up to here, so a refused folder or name leaves the tree, its labels
    // and the current group as they were.
    const std::optional<QString> file = groupFile(folder, entry);
    if (!file) {
        m_workbench.dialogs().error(QStringLiteral("错误"), invalidGroupNameText());
        return;
    }
    m_model->setRecords(loadGroup(*file));
    m_currentGroup = entry;
    m_groupLabel->setText(decode(entry));
    m_groupName->setText(decode(entry));
    // Emitted last, so that receivers find the model, the current group and both name displays
    // already on the new group.
    emit groupLoaded(entry);
}

void FieldPanel::saveGroup()
{
    bool ok = false;
    const QString folder = loadingFolderPath(&ok);
    if (!ok)
        return;
    // The name comes from the name box, not from m_currentGroup, so editing the box saves the tree
    // under another name.
    const Gbk name = encode(m_groupName->text());
    const std::optional<QString> file = groupFile(folder, name);
    if (!file) {
        m_workbench.dialogs().error(QStringLiteral("错误"), invalidGroupNameText());
        return;
    }
    // A lost save would go unnoticed until the next load: say so.
    if (!fields::saveGroup(*file, m_model->records()))
        m_workbench.dialogs().error(QStringLiteral("错误"), QStringLiteral("字段组保存失败：") + *file);
    // Runs after a failed save too; after a successful one it brings a new group's name into the
    // list.
    fillGroupList();
}

void FieldPanel::changeLibraryFolder()
{
    // The prefix picks the library function; the plain name would find this member itself. When
    // the function refuses the path, the list and the typed text stay as they are, so the entry
    // can be corrected.
    if (!fields::changeLibraryFolder(m_workbench.runDir(), encode(m_pathBox->text()))) {
        m_workbench.dialogs().error(QStringLiteral("错误"), invalidLibraryFolderText());
        return;
    }
    m_workbench.dialogs().information(QString::fromUtf16(kInfoTitle), QStringLiteral("更改完成！"));
    fillGroupList();
}

void FieldPanel::addField(bool asChild)
{
    TreeRecord r;
    r.image = fieldNumber(m_image->text());
    r.selectedImage = fieldNumber(m_selectedImage->text());
    r.value = fieldNumber(m_value->text());
    const int g = currentItem();
    // With no current item the new field goes to the top level, parent -1, even if a child was
    // asked for. Otherwise a child goes under g and a sibling under g's own parent: if g is 7 and
    // its parent 3, the parent used is 7 or 3.
    const int parent = g < 0 ? -1 : (asChild ? g : m_model->parentOf(g));
    // The caption is made for the chosen parent, so the parent must be settled first.
    r.caption = newFieldCaption(*m_model, parent, m_sameName->isChecked());
    const int added = m_model->appendChild(parent, r);
    if (added < 0) {
        m_workbench.dialogs().error(QStringLiteral("错误"),
                                    asChild ? QStringLiteral("新建子分组失败，请退出程序后重试一次...")
                                            : QStringLiteral("新建同位分组失败，请退出程序后重试一次..."));
    } else {
        // The new field becomes current and its caption is opened for editing at once, so the
        // generated caption is only a starting text.
        m_tree->setCurrentItem(added);
        if (m_bold->isChecked())
            m_model->setBold(added, true);
        m_tree->edit(m_model->modelIndex(added));
    }
    setFieldsChanged();
}

void FieldPanel::deleteCurrent()
{
    const int g = currentItem();
    if (g < 0) {
        m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("请确定欲删除的组..."));
    } else if (m_workbench.dialogs().question(QStringLiteral("删除分组？"),
                                              QStringLiteral("确定要删除当前组及其所有子分组吗？"),
                                              {Answer::Yes, Answer::No}, Answer::No)
               == Answer::Yes) {
        m_model->remove(g);
    }
    setFieldsChanged();
}

void FieldPanel::clearTree()
{
    if (m_workbench.dialogs().question(QStringLiteral("清空？"), QStringLiteral("您确定要清空所有内容吗？"),
                                       {Answer::Yes, Answer::No}, Answer::No)
        == Answer::Yes)
        m_model->clear();
    setFieldsChanged();
}

void FieldPanel::move(MoveDirection direction)
{
    // A move can give the item another index, so the selection is set from the returned one and
    // not from the index held before. An empty result means the move was refused; the selection
    // then stays and the text explains the refusal for that direction.
    const std::optional<int> current = moveItem(*m_model, currentItem(), direction);
    if (!current) {
        m_workbench.dialogs().information(QStringLiteral("提示"), moveRefusalText(direction));
        return;
    }
    m_tree->setCurrentItem(*current);
}

void FieldPanel::chooseFont()
{
    // An empty optional means that no font was chosen, and the tree keeps its own.
    if (auto font = m_workbench.dialogs().font(m_tree->font()))
        m_tree->setFont(*font);
}

// Sets the check marks itself, so that they also follow a call that did not come from the menu.
// setChecked emits toggled but not triggered, and only triggered is connected to this method, so
// it does not call itself again.
void FieldPanel::setBorder(FieldTree::Border border)
{
    m_tree->setBorder(border);
    for (QAction *a : m_borderActions) {
        for (const auto &[text, b] : kBorders)
            if (a->text() == QString::fromUtf16(text))
                a->setChecked(b == border);
    }
}

} // namespace wensi::fields
