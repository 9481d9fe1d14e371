#include "monitorpanel.h"

#include "assist/librarycache.h"
#include "assist/monitorkeys.h"

#include "common/gbktext.h"
#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/seams/auxiliarypanel.h"
#include "common/ui/seams/fieldannotations.h"
#include "common/ui/seams/fieldcaptionexport.h"
#include "common/ui/seams/importbox.h"
#include "common/ui/seams/firstshown.h"
#include "common/ui/seams/panelcontrols.h"
#include "common/ui/workbench.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

namespace wensi::assist {

namespace {

const QString kSaved = QStringLiteral("保存结束！");
const QString kPasteItem = QStringLiteral("粘贴内容到这里");

} // namespace

MonitorPanel::MonitorPanel(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
    , m_frame(workbench.frame(QStringLiteral("监控外形框")))
{
    QList<QWidget *> shownBy{m_frame};
    if (!m_frame) {
        // No monitor panel in this window: the controls exist, unseen, so
        // that the pass still has its mode and its box.
        m_frame = new QWidget(workbench.mainWindow());
        m_frame->hide();
        shownBy.clear();
    }
    // The controls when the panel first shows (or at once, see WhenNeeded):
    // the pass fills the box only while the panel shows.
    m_controls = new WhenNeeded(shownBy, this, [this] { buildControls(); });
}

LibraryCache &MonitorPanel::libraries()
{
    // Made at the first lookup: a window whose monitor never shows reads
    // and watches nothing.
    if (!m_libraries)
        m_libraries = new LibraryCache(m_workbench.runDir(), this);
    return *m_libraries;
}

void MonitorPanel::buildControls()
{
    Workbench &workbench = m_workbench;
    m_keyLabel = new QLabel(m_frame);
    m_keyLabel->setObjectName(QStringLiteral("监控类标签"));
    m_keyLabel->setGeometry(32, 4, 180, 18);
    m_keyLength = new QComboBox(m_frame);
    m_keyLength->setObjectName(QStringLiteral("监控字数框"));
    for (int n = 1; n <= 20; ++n)
        m_keyLength->addItem(QString::number(n));
    m_keyLength->setGeometry(0, 25, 30, 22);
    m_monitorMode = new QRadioButton(QStringLiteral("监"), m_frame);
    m_monitorMode->setObjectName(QStringLiteral("单选监框"));
    m_monitorMode->setGeometry(0, 50, 30, 22);
    m_monitorMode->setChecked(true);
    m_idiomMode = new QRadioButton(QStringLiteral("成"), m_frame);
    m_idiomMode->setObjectName(QStringLiteral("单选成框"));
    m_idiomMode->setGeometry(0, 74, 30, 22);
    m_captionMode = new QRadioButton(QStringLiteral("段"), m_frame);
    m_captionMode->setObjectName(QStringLiteral("段选框"));
    m_captionMode->setGeometry(0, 98, 30, 22);
    // One group, so that exactly one mode is on; set by hand, none may be.
    auto *modes = new QButtonGroup(this);
    for (QRadioButton *b : {m_monitorMode, m_idiomMode, m_captionMode})
        modes->addButton(b);
    m_insert = new QCheckBox(QStringLiteral("插"), m_frame);
    m_insert->setObjectName(QStringLiteral("插入选择框"));
    m_insert->setGeometry(0, 124, 30, 22);
    m_save = new QPushButton(QStringLiteral("存"), m_frame);
    m_save->setObjectName(QStringLiteral("监控内容保存按钮"));
    m_save->setGeometry(0, 150, 30, 24);
    // The column left of the box is 30 pixels wide: the captions sit close
    // to their indicators and the drop-down keeps room for its number.
    for (QWidget *narrow : std::initializer_list<QWidget *>{m_monitorMode, m_idiomMode, m_captionMode, m_insert})
        narrow->setStyleSheet(QStringLiteral("spacing: 1px;"));
    m_keyLength->setStyleSheet(QStringLiteral("QComboBox { padding-left: 2px; }"));
    m_box = new QPlainTextEdit(m_frame);
    m_box->setObjectName(QStringLiteral("监控框"));
    m_box->setGeometry(30, 25, qMax(0, m_frame->width() - 36), qMax(0, m_frame->height() - 31));
    m_boxViewport = m_box->viewport();
    connect(m_box->document(), &QTextDocument::contentsChange, this, [this] { ++m_boxEdits; });
    m_boxViewport->installEventFilter(this);
    m_box->setContextMenuPolicy(Qt::NoContextMenu);

    connect(m_captionMode, &QRadioButton::clicked, this, &MonitorPanel::searchCaptions);
    connect(m_save, &QPushButton::clicked, this, &MonitorPanel::save);

    m_popup = workbench.menu(QStringLiteral("监控框右键"));
    if (!m_popup) {
        m_popup = new QMenu(QStringLiteral("监控框右键"), m_box);
        m_popup->addAction(kPasteItem);
    }
    for (QAction *action : m_popup->actions()) {
        if (action->text() == kPasteItem)
            connect(action, &QAction::triggered, this, &MonitorPanel::pasteIntoBox);
    }

    if (auto *controls = workbench.service<PanelControls>()) {
        controls->registerControl(PanelControl::MonitorBox, m_box);
        controls->registerControl(PanelControl::MonitorTitle, m_keyLabel);
    }
    workbench.addTip(m_keyLength, QStringLiteral("监控字数：按最后几个字查找监控词库"));
    workbench.addTip(m_monitorMode, QStringLiteral("监控词库"));
    workbench.addTip(m_idiomMode, QStringLiteral("成语词库"));
    workbench.addTip(m_captionMode, QStringLiteral("查找含有最后一个字的字段"));
    workbench.addTip(m_insert, QStringLiteral("点击监控框的一行即插入编辑框"));
    workbench.addTip(m_save, QStringLiteral("把监控框的内容存入词库"));
}

MonitorPanel::Mode MonitorPanel::mode() const
{
    // Until the controls are built, the mode they start in.
    if (!m_monitorMode)
        return Mode::Monitor;
    if (m_monitorMode->isChecked())
        return Mode::Monitor;
    if (m_idiomMode->isChecked())
        return Mode::Idiom;
    if (m_captionMode->isChecked())
        return Mode::Captions;
    return Mode::None;
}

Gbk MonitorPanel::key() const
{
    if (!m_keyLabel)
        return {};
    return encode(m_keyLabel->text());
}

void MonitorPanel::follow(const Gbk &preceding)
{
    if (m_frame->isHidden())
        return;
    m_controls->ensure();
    switch (mode()) {
    case Mode::Monitor: {
        const Gbk key = monitorKey(preceding, keyLength(m_keyLength->currentText()));
        m_keyLabel->setText(decode(key));
        setBoxText(libraries().lookUp(Library::Monitor, key));
        break;
    }
    case Mode::Idiom: {
        const Gbk key = lastCharacter(preceding);
        m_keyLabel->setText(decode(key));
        setBoxText(libraries().lookUp(Library::Idiom, key));
        break;
    }
    case Mode::Captions: {
        // No character before the caret: nothing to look for, and the box
        // stays empty rather than listing every caption.
        const Gbk key = lastCharacter(preceding);
        m_keyLabel->setText(decode(key));
        m_box->clear();
        if (!key.isEmpty())
            searchCaptions();
        break;
    }
    case Mode::None:
        m_box->clear();
        break;
    }
}

void MonitorPanel::searchCaptions()
{
    m_controls->ensure();
    // The captions go through the import box, as the export leaves them
    // there for the author to see.
    if (auto *exporter = m_workbench.service<FieldCaptionExport>())
        exporter->exportCaptions();
    auto *importBox = m_workbench.service<ImportBox>();
    if (!importBox)
        return;
    Gbk found;
    text::filterLines(importBox->text(), key(), found);
    appendToBox(found);
}

void MonitorPanel::save()
{
    m_controls->ensure();
    Dialogs &dialogs = m_workbench.dialogs();
    const Mode m = mode();
    if (m != Mode::Monitor && m != Mode::Idiom) {
        dialogs.information(QStringLiteral("信息："), kSaved);
        return;
    }
    const Library library = m == Mode::Monitor ? Library::Monitor : Library::Idiom;
    const Gbk text = editorops::fromEditorText(m_box->toPlainText());
    if (libraries().save(library, key(), text) == SaveOutcome::Failed) {
        dialogs.error(QStringLiteral("错误"), QStringLiteral("保存失败！"));
        return;
    }
    dialogs.information(QStringLiteral("信息："), kSaved);
}

void MonitorPanel::lineClicked()
{
    m_controls->ensure();
    const QTextBlock block = m_box->textCursor().block();
    Gbk line = editorops::fromEditorText(block.text());
    const Gbk lineBreak = block.next().isValid() ? QByteArray("\r\n") : QByteArray();
    if (m_insert->isChecked()) {
        if (QTextEdit *editor = m_workbench.editor())
            editorops::insertThroughClipboard(editor, line + lineBreak);
    }
    auto *auxiliary = m_workbench.service<AuxiliaryPanel>();
    if (auxiliary && auxiliary->shownPage() == AuxiliaryPanel::Annotations) {
        if (auto *annotations = m_workbench.service<FieldAnnotations>())
            annotations->showAnnotationFor(line);
    }
}

void MonitorPanel::pasteIntoBox()
{
    m_controls->ensure();
    m_box->insertPlainText(QApplication::clipboard()->text());
}

bool MonitorPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only the pointer is compared: events also come while the box is
    // being taken apart.
    if (watched == m_boxViewport) {
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // The press has put the caret on the clicked line.
            lineClicked();
            // Passed on, as the box still has to finish its own handling of the release.
            return false;
        }
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            m_popup->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            // The box never sees this press, so pasteIntoBox() inserts at the caret as it stood,
            // not at the pointer.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void MonitorPanel::setBoxText(const Gbk &text)
{
    const QString shown = editorops::toEditorText(text);
    // Most keys find what the box shows already (nothing, after most
    // letters): laying the box out and painting it again would change
    // nothing the author sees, as long as nobody has touched the box since.
    if (shown == m_filled && m_boxEdits == m_filledEdits) {
        // Caret and scroll bars go back to the start, leaving the box as a fresh fill would.
        if (m_box->textCursor().position() != 0 || m_box->textCursor().hasSelection())
            m_box->moveCursor(QTextCursor::Start);
        m_box->verticalScrollBar()->setValue(0);
        m_box->horizontalScrollBar()->setValue(0);
        return;
    }
    m_box->setPlainText(shown);
    m_filled = shown;
    // Taken after setPlainText(), which raises the count itself; a value read earlier would never
    // match on the next call.
    m_filledEdits = m_boxEdits;
}

void MonitorPanel::appendToBox(const Gbk &text)
{
    if (text.isEmpty())
        return;
    // A cursor of its own puts the text at the end wherever the box's caret stands. m_filled is
    // left alone: the insert raises the edit count, which is enough to make the next setBoxText()
    // fill the box anew.
    QTextCursor end(m_box->document());
    end.movePosition(QTextCursor::End);
    end.insertText(editorops::toEditorText(text));
}

} // namespace wensi::assist
