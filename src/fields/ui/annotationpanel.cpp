/*
 * Builds the page that shows a field's annotation text with its numbered pictures, and connects it
 * to the annotation files, the clipboard and the online library. The name box, the class box and
 * the slot label together decide which entry is read or written; edits stay on screen until save
 * runs. The page and the main window may both be absent, so the entry points other parts can call
 * test for their widgets first.
 */
#include "annotationpanel.h"

#include "picturebox.h"

#include "common/files.h"
#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/seams/auxiliarypanel.h"
#include "common/ui/seams/cloudaccount.h"
#include "common/ui/seams/cloudlibrary.h"
#include "common/ui/seams/panelcontrols.h"
#include "common/ui/workbench.h"
#include "fields/annotations.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

namespace wensi::fields {

namespace {

// Read as kSlotTips[k - 1] for button k, so the list must grow with kPictures: an entry left out
// would be a null pointer.
const char16_t *const kSlotTips[annotations::kPictures] = {
    u"选择第一个序号的图片！", u"选择第二个序号的图片！", u"选择第三个序号的图片！",
    u"选择第四个序号的图片！", u"选择第五个序号的图片！", u"选择第六个序号的图片！"};

// The action of a menu the shell lists, by its text; added when missing.
QAction *itemOf(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        // The match is exact, so rewording the entry in the shell's menu would make a second one
        // appear here.
        if (action->text() == text)
            return action;
    }
    return menu->addAction(text);
}

} // namespace

void AnnotationPanel::hideEnlargedPicture()
{
    if (m_enlarged)
        m_enlarged->hide();
}

AnnotationPanel::AnnotationPanel(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
{
    // The page comes before wireMenus, which skips the text box's menu when there is no box. The
    // services are provided last, when the widgets they act on exist.
    if (QWidget *page = workbench.auxiliaryPage(AuxiliaryPanel::Annotations))
        buildPage(page);
    if (QWidget *window = workbench.mainWindow()) {
        // A child of the main window, not of the page, so that it can cover the window's other
        // content. The window owns it.
        m_enlarged = new PictureBox(window);
        m_enlarged->setObjectName(QStringLiteral("放大画框"));
        m_enlarged->hide();
        connect(m_enlarged, &PictureBox::leftClicked, m_enlarged, &PictureBox::nextMode);
        connect(m_enlarged, &PictureBox::rightClicked, m_enlarged, &QWidget::hide);
    }
    wireMenus();
    workbench.provide<FieldAnnotations>(this);
    workbench.provide<PictureDropTarget>(this);
}

AnnotationPanel::~AnnotationPanel()
{
    // The panel's own menu has no parent, so nothing else would delete it. A menu that came from
    // the shell is left alone.
    delete m_ownTextMenu;
}

void AnnotationPanel::buildPage(QWidget *page)
{
    auto *nameCaption = new QLabel(QStringLiteral("字段名："), page);
    nameCaption->setGeometry(4, 4, 52, 22);
    m_name = new QLineEdit(page);
    m_name->setObjectName(QStringLiteral("当前字段编辑框"));
    m_name->setGeometry(56, 4, 150, 22);
    m_class = new QComboBox(page);
    m_class->setObjectName(QStringLiteral("组类组合框"));
    m_class->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    m_class->setGeometry(210, 4, 44, 22);
    m_workbench.addTip(m_class, QStringLiteral("选择本地的三个组类！"));

    auto *loadButton = new QPushButton(QStringLiteral("本地载入"), page);
    loadButton->setObjectName(QStringLiteral("字段解释载入按钮"));
    loadButton->setGeometry(4, 30, 80, 26);
    m_workbench.addTip(loadButton, QStringLiteral("本地载入！"));
    auto *saveButton = new QPushButton(QStringLiteral("本地保存"), page);
    saveButton->setObjectName(QStringLiteral("注释保存按钮"));
    saveButton->setGeometry(88, 30, 80, 26);
    m_workbench.addTip(saveButton, QStringLiteral("保存已经编辑的内容！"));
    auto *clearButton = new QPushButton(QStringLiteral("清"), page);
    clearButton->setObjectName(QStringLiteral("字段解释清空按钮"));
    clearButton->setGeometry(172, 30, 30, 26);
    m_workbench.addTip(clearButton, QStringLiteral("清理！"));
    m_lookUp = new QPushButton(QStringLiteral("在线查询（慢）\n共享字段注解"), page);
    m_lookUp->setObjectName(QStringLiteral("注释网络查询按钮"));
    m_lookUp->setGeometry(4, 60, 198, 40);
    m_workbench.addTip(m_lookUp, QStringLiteral("在线查询注释，网络有卡顿情况！"));
    m_progress = new QProgressBar(page);
    m_progress->setObjectName(QStringLiteral("字段转换进度条"));
    // The range matches the steps 0, 5 and 10 that lookUpOnline sets.
    m_progress->setRange(0, 10);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setGeometry(4, 104, 198, 12);

    for (int k = 1; k <= annotations::kPictures; ++k) {
        auto *button = new QPushButton(QString::number(k), page);
        button->setObjectName(QStringLiteral("序号按钮") + QString::number(k));
        // Two buttons a row: k = 4 gives column 1 and row 1, at x 234 and y 56.
        button->setGeometry(210 + (k - 1) % 2 * 24, 30 + (k - 1) / 2 * 26, 22, 22);
        m_workbench.addTip(button, QString::fromUtf16(kSlotTips[k - 1]));
        connect(button, &QPushButton::clicked, this, [this, k] { showPicture(k); });
    }
    m_slot = new QLabel(page);
    m_slot->setObjectName(QStringLiteral("注图标签"));
    m_slot->setGeometry(210, 110, 46, 22);

    m_picture = new PictureBox(page);
    m_picture->setObjectName(QStringLiteral("注释画框"));
    m_picture->setGeometry(262, 4, 200, 140);
    m_workbench.addTip(m_picture, QStringLiteral("显示注图，可从外界直接拖图片进来保存！"));
    connect(m_picture, &PictureBox::leftClicked, this, &AnnotationPanel::enlarge);
    connect(m_picture, &PictureBox::rightClicked, m_picture, &PictureBox::nextMode);

    m_text = new QTextEdit(page);
    m_text->setObjectName(QStringLiteral("字段解释编辑框"));
    // Pasted formatting is dropped, since save keeps only the text.
    m_text->setAcceptRichText(false);
    // Placed from the right edge using the page's width at this moment: a width of 800 gives x 470
    // and leaves 4 pixels free. The page must therefore have its size before it is built.
    m_text->setGeometry(page->width() - 330, 4, 326, 140);
    m_workbench.addTip(m_text, QStringLiteral("注释内容区域！"));
    if (auto *controls = m_workbench.service<PanelControls>())
        controls->registerControl(PanelControl::AnnotationBox, m_text);

    connect(loadButton, &QPushButton::clicked, this, [this] { load(currentName(), currentClass()); });
    connect(saveButton, &QPushButton::clicked, this, &AnnotationPanel::save);
    connect(clearButton, &QPushButton::clicked, this, &AnnotationPanel::clear);
    connect(m_lookUp, &QPushButton::clicked, this, &AnnotationPanel::lookUpOnline);
}

void AnnotationPanel::wireMenus()
{
    // Wired before the test for the text box, because this entry belongs to the chapter editor's
    // menu and not to the page.
    if (QMenu *editorMenu = m_workbench.menu(QStringLiteral("编辑框右键")))
        connect(itemOf(editorMenu, QStringLiteral("复制并打开注释")), &QAction::triggered, this,
                &AnnotationPanel::copyAndOpen);
    if (!m_text)
        return;
    // The shell lists the pop-up 注释框右键; a window without one (a test's)
    // gets a menu of this panel's own.
    m_textMenu = m_workbench.menu(QStringLiteral("注释框右键"));
    if (!m_textMenu) {
        m_ownTextMenu = new QMenu(QStringLiteral("注释框右键"));
        m_ownTextMenu->setObjectName(QStringLiteral("注释框右键"));
        m_textMenu = m_ownTextMenu;
    }
    connect(itemOf(m_textMenu, QStringLiteral("粘贴文本")), &QAction::triggered, this, &AnnotationPanel::pasteText);
    m_text->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area such as QTextEdit reports the position in viewport coordinates, so it is
    // mapped through the viewport and not the widget.
    connect(m_text, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_textMenu->popup(m_text->viewport()->mapToGlobal(at)); });
}

Gbk AnnotationPanel::currentName() const
{
    return m_name ? encode(m_name->text()) : Gbk();
}

Gbk AnnotationPanel::currentClass() const
{
    return m_class ? encode(m_class->currentText()) : QByteArrayLiteral("1");
}

// Replaces text and picture without asking, so unsaved edits are lost. It starts at picture 1 and
// sets the label to match, because save takes the slot number from the label.
void AnnotationPanel::load(const Gbk &name, const Gbk &groupClass)
{
    if (!m_text)
        return;
    m_text->setPlainText(editorops::toEditorText(annotations::readText(m_workbench.runDir(), groupClass, name)));
    m_picture->setPicture(annotations::readPicture(m_workbench.runDir(), groupClass, name, 1));
    m_slot->setText(QStringLiteral("1"));
}

// Changes the picture only, and reads it for the name now in the box, which may differ from the
// name the text was loaded for.
void AnnotationPanel::showPicture(int slot)
{
    m_slot->setText(QString::number(slot));
    m_picture->setPicture(annotations::readPicture(m_workbench.runDir(), currentClass(), currentName(), slot));
}

void AnnotationPanel::save()
{
    const Gbk groupClass = currentClass();
    bool isNumber = false;
    // The label is empty until a load, a number button or a dropped picture fills it. Empty text
    // does not parse, and 0 is passed on as the slot.
    const int slot = m_slot->text().toInt(&isNumber);
    // toRawText keeps paragraph separators and no-break spaces that toPlainText would replace, and
    // fromEditorText receives them unchanged.
    const annotations::SaveResult result =
        annotations::save(m_workbench.runDir(), groupClass, currentName(),
                          editorops::fromEditorText(m_text->document()->toRawText()),
                          m_picture->bytes(), isNumber ? slot : 0);
    const QString message = annotations::saveMessage(result, groupClass);
    if (result == annotations::SaveResult::Saved || result == annotations::SaveResult::NoName)
        m_workbench.dialogs().information(QStringLiteral("信息："), message);
    else if (result == annotations::SaveResult::NoPictureFolder)
        m_workbench.dialogs().warning(QStringLiteral("警告"), message);
    else
        m_workbench.dialogs().error(QStringLiteral("错误"), message);
}

// Empties the screen only. Name, class and slot label stay, so a save that follows still goes to
// the same entry.
void AnnotationPanel::clear()
{
    m_text->clear();
    m_picture->setPicture({});
}

void AnnotationPanel::enlarge()
{
    if (!m_enlarged)
        return;
    const QWidget *window = m_workbench.mainWindow();
    // A window of 1000 by 800 gives a box of 960 by 600, with its corner at 10, 80.
    m_enlarged->setGeometry(10, 80, window->width() - 40, window->height() - 200);
    m_enlarged->setPicture(m_picture->bytes());
    m_enlarged->show();
    m_enlarged->raise();
}

void AnnotationPanel::copyAndOpen()
{
    QTextEdit *editor = m_workbench.editor();
    // Without a selection the clipboard stays as it is, and the text already on it is taken as the
    // field name below.
    if (editor->textCursor().hasSelection())
        editor->copy();
    if (auto *auxiliary = m_workbench.service<AuxiliaryPanel>())
        auxiliary->showPage(AuxiliaryPanel::Annotations);
    showAnnotationFor(editorops::fromEditorText(QApplication::clipboard()->text()));
}

void AnnotationPanel::pasteText()
{
    m_text->paste();
}

void AnnotationPanel::lookUpOnline()
{
    const auto *account = m_workbench.service<CloudAccount>();
    // A missing account service is treated like a user who is not signed in.
    if (!account || !account->signedIn()) {
        m_workbench.dialogs().information(QStringLiteral("信息："), QStringLiteral("请登陆账户使用"));
        return;
    }
    auto *library = m_workbench.service<CloudLibrary>();
    if (!library)
        return;
    // The progress bar runs 0, 5, 10 over the request and the reading; the
    // text is shown, not saved ("本地保存" keeps it).
    m_progress->setValue(0);
    m_lookUp->setEnabled(false);
    const Gbk found = library->annotationFor(encode(m_name->text()));
    m_progress->setValue(5);
    // Cleared before the result is checked, so an empty answer leaves an empty box and not the
    // text of an earlier field. The picture is not touched.
    m_text->clear();
    if (!found.isEmpty())
        m_text->setPlainText(editorops::toEditorText(found));
    m_progress->setValue(10);
    m_lookUp->setEnabled(true);
}

void AnnotationPanel::showAnnotationFor(const Gbk &caption)
{
    if (!m_name)
        return;
    m_name->setText(decode(caption));
    // Passes the caption's own bytes on, so the lookup does not depend on converting them to text
    // and back.
    load(caption, currentClass());
}

// Puts the picture in the box without storing it; save does that. With slot 3 on the label it will
// be saved as picture 3, and an empty label becomes 1 so that there is a slot to save to. A file
// that cannot be read leaves the current picture in place.
void AnnotationPanel::dropPicture(const QString &path)
{
    if (!m_picture)
        return;
    const auto bytes = readFile(path);
    if (!bytes)
        return;
    m_picture->setPicture(*bytes);
    if (m_slot->text().isEmpty())
        m_slot->setText(QStringLiteral("1"));
}

} // namespace wensi::fields
