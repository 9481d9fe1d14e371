/*
 * Builds the controls for editing replacement libraries and converts the editor's text with rules
 * taken from the field tree. The constructor looks up three host widgets; where one is absent, its
 * controls are not created and their pointers stay null. A library is read from disk into the text
 * box and saved back from it, after which the list is refilled. Names and texts change between Qt
 * strings and Gbk where they enter or leave a control. The static helpers reach controls and
 * services through what they are passed, so callers need no panel object.
 */
#include "quickpanel.h"

#include "fields/fieldexchange.h"
#include "fields/quickconvert.h"
#include "fields/quicklibrary.h"
#include "fields/treemodel.h"

#include "common/random.h"
#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/seams/auxiliarypanel.h"
#include "common/ui/seams/fieldtagoptions.h"
#include "common/ui/seams/importbox.h"
#include "common/ui/seams/panelcontrols.h"
#include "common/ui/workbench.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>

namespace wensi::fields {

namespace {

// The constructor names the text box with this and drawAndShow finds the box by it, so both must
// use the same string.
const QString kLibraryBox = QStringLiteral("高速框");

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// Null when the frame, the view inside it or a model of the right type is missing, so callers
// check before use.
TreeModel *fieldTree(Workbench &workbench)
{
    QWidget *frame = workbench.frame(QStringLiteral("字段插入外形框"));
    auto *view = frame ? frame->findChild<QAbstractItemView *>(QStringLiteral("字段树型框")) : nullptr;
    return view ? qobject_cast<TreeModel *>(view->model()) : nullptr;
}

} // namespace

QuickPanel::QuickPanel(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
{
    if (QWidget *page = workbench.auxiliaryPage(6)) {
        auto *grid = new QGridLayout(page);
        auto *caption =
            new QLabel(QStringLiteral("高速替换库（高速码字模式，本模式通过短特征码替换字段模式实现高速写作）"), page);
        grid->addWidget(caption, 0, 0, 1, 4);
        m_list = new QListWidget(page);
        m_list->setObjectName(QStringLiteral("高速列表框"));
        grid->addWidget(m_list, 1, 0, 4, 1);
        m_text = new QPlainTextEdit(page);
        m_text->setObjectName(kLibraryBox);
        if (auto *controls = workbench.service<PanelControls>())
            controls->registerControl(PanelControl::QuickReplacementBox, m_text);
        grid->addWidget(m_text, 1, 1, 4, 1);
        m_name = new QLineEdit(page);
        m_name->setObjectName(QStringLiteral("替换库名框"));
        grid->addWidget(m_name, 1, 2, 1, 2);
        auto *save = button(page, QStringLiteral("高速组保存按钮"), QStringLiteral("保存替换库"));
        grid->addWidget(save, 2, 2);
        auto *toField = button(page, QStringLiteral("一键转换到字段按钮"), QStringLiteral("一键转换到字段"));
        grid->addWidget(toField, 2, 3);
        auto *open = button(page, QStringLiteral("打开替换按钮"), QStringLiteral("打开替换文件夹"));
        grid->addWidget(open, 3, 2);
        grid->addWidget(new QLabel(QStringLiteral("变化层次"), page), 4, 2);
        m_passes = new QComboBox(page);
        m_passes->setObjectName(QStringLiteral("高速层次组合框"));
        m_passes->setEditable(true);
        // The box is editable, so these entries are only suggestions and passCount has to bound
        // whatever was typed.
        for (int n = 0; n <= 9; ++n)
            m_passes->addItem(QString::number(n));
        m_passes->setCurrentText(QStringLiteral("9"));
        grid->addWidget(m_passes, 4, 3);

        connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
            // Clearing the list makes the current item null, which leaves the text and name boxes
            // as they are.
            if (item)
                showLibrary(encode(item->text()));
        });
        connect(save, &QPushButton::clicked, this, &QuickPanel::saveLibrary);
        connect(toField, &QPushButton::clicked, this, &QuickPanel::createCodeField);
        connect(open, &QPushButton::clicked, this,
                [this] { m_workbench.dialogs().openFolder(m_workbench.runDir().path(kQuickFolder)); });
    }

    if (QWidget *frame = workbench.frame(QStringLiteral("字段插入外形框"))) {
        m_convert = button(frame, QStringLiteral("字段对换按钮"), QStringLiteral("换"));
        m_convert->setGeometry(2, 294, 22, 22);
        workbench.addTip(m_convert, QStringLiteral("高速码字转换按钮！"));
        m_lineProgress = new QProgressBar(frame);
        m_lineProgress->setObjectName(QStringLiteral("高速码字进度条1"));
        m_lineProgress->setOrientation(Qt::Vertical);
        // Starts just under the button, which ends at 294 + 22 = 316. eventFilter repeats this
        // position when it adjusts the height, so change both together.
        m_lineProgress->setGeometry(2, 320, 10, 200);
        m_passProgress = new QProgressBar(frame);
        m_passProgress->setObjectName(QStringLiteral("高速码字进度条2"));
        m_passProgress->setOrientation(Qt::Vertical);
        m_passProgress->setGeometry(14, 320, 10, 200);
        for (QProgressBar *bar : {m_lineProgress, m_passProgress}) {
            bar->setRange(0, 9);
            bar->setValue(0);
            bar->setTextVisible(false);
        }
        connect(m_convert, &QPushButton::clicked, this, &QuickPanel::convert);
        frame->installEventFilter(this);
        m_frame = frame;
    }

    if (QWidget *cloud = workbench.cloudPage(1)) {
        auto *import = button(cloud, QStringLiteral("导入替换按钮"), QStringLiteral("导入替换"));
        import->setGeometry(310, 67, 85, 26); // below 导出字段 and 导入字段
        connect(import, &QPushButton::clicked, this, &QuickPanel::takeImportText);
    }

    // Needs the list widget, so it comes after the page is built; without the page it does
    // nothing.
    fillList();
}

void QuickPanel::fillList()
{
    if (!m_list)
        return;
    m_list->clear();
    for (const Gbk &name : listLibraries(m_workbench.runDir()))
        m_list->addItem(decode(name));
}

void QuickPanel::showLibrary(const Gbk &entry)
{
    m_text->setPlainText(editorops::toEditorText(readLibrary(m_workbench.runDir(), entry)));
    // The list keeps the entry as listed, while this box gets its bareName form, which saveLibrary
    // and createCodeField take as input.
    m_name->setText(decode(bareName(entry)));
}

void QuickPanel::saveLibrary()
{
    // A failed save is not reported; the list shows what is on disk.
    fields::saveLibrary(m_workbench.runDir(), encode(m_name->text()), editorops::fromEditorText(m_text->toPlainText()));
    // Copied as text because refilling the list deletes the item itself.
    const QString current = m_list->currentItem() ? m_list->currentItem()->text() : QString();
    // Saving under a new name keeps the old entry selected. Without the block, reselecting it
    // would load that old library over the text just typed.
    const QSignalBlocker block(m_list);
    fillList();
    const auto again = m_list->findItems(current, Qt::MatchExactly);
    if (!again.isEmpty())
        m_list->setCurrentItem(again.first());
}

void QuickPanel::createCodeField()
{
    TreeModel *tree = fieldTree(m_workbench);
    if (!tree)
        return;
    // The captions follow the name box and not the selected list entry, so an edited name counts
    // even before it is saved.
    for (const Gbk &caption : codeFieldCaptions(encode(m_name->text()))) {
        TreeRecord record;
        record.caption = caption;
        tree->appendChild(-1, record);
    }
}

void QuickPanel::convert()
{
    TreeModel *tree = fieldTree(m_workbench);
    // A missing tree gives empty rules, and the conversion still runs with them.
    const Gbk rules = tree ? exportCaptions(*tree) : Gbk();
    // takeImportText can later copy the rules from this box into the library box.
    if (auto *box = m_workbench.service<ImportBox>())
        box->setText(rules);

    ConvertOptions options;
    // Searches the whole window for the combo box, and may correct the number shown there before
    // the conversion starts.
    options.passes = passCount(m_workbench.mainWindow());
    options.mode = orderMode(m_workbench);
    options.reseedBeforeDraw = true;
    options.listTags = [this](const QList<Gbk> &tags) { showWorkingList(m_workbench, tags); };
    ConvertProgress progress;
    // The line bar spans the given number of lines; the pass bar starts over with 0 to 9 until
    // passRange sets another maximum.
    progress.start = [this](int lines) {
        m_lineProgress->setRange(0, lines);
        m_passProgress->setRange(0, 9);
        m_passProgress->setValue(0);
    };
    progress.line = [this](int i) { m_lineProgress->setValue(i); };
    progress.passRange = [this](int n) { m_passProgress->setRange(0, n); };
    progress.pass = [this](int j) { m_passProgress->setValue(j); };
    progress.message = [this](const QString &message) {
        m_workbench.dialogs().error(QStringLiteral("错误"), message);
    };

    QTextEdit *editor = m_workbench.editor();
    const Gbk before = editorops::text(editor);
    const ConvertResult result = convertText(m_workbench.runDir(), rules, before, options, progress);
    // Without a draw the library box keeps its text, including edits not yet saved.
    if (result.drew && m_text)
        m_text->setPlainText(editorops::toEditorText(result.libraryText));
    // Equal text is not written back, so a conversion that changes nothing leaves the editor
    // untouched.
    if (result.text != before)
        editorops::replaceText(editor, result.text);
    m_workbench.dialogs().information(QStringLiteral("提示"), QStringLiteral("转换完成！"));
}

void QuickPanel::takeImportText()
{
    if (const auto *box = m_workbench.service<ImportBox>())
        m_text->setPlainText(editorops::toEditorText(box->text()));
    // The page is switched even when there was no import box to copy from.
    if (auto *auxiliary = m_workbench.service<AuxiliaryPanel>())
        auxiliary->showPage(AuxiliaryPanel::QuickReplacement);
}

Gbk QuickPanel::drawAndShow(Workbench &workbench, const Gbk &reference)
{
    // The reseed count mixed into the clock keeps two draws within one
    // millisecond apart.
    Random::instance().seedFromUptime();
    const Draw draw = drawLine(workbench.runDir(), reference);
    // Found by name because a static function has no m_text; without the box the draw still goes
    // ahead.
    if (auto *box = workbench.mainWindow()->findChild<QPlainTextEdit *>(kLibraryBox))
        box->setPlainText(editorops::toEditorText(draw.libraryText));
    // The error comes after the library text is shown, and the line is returned in either case.
    if (!draw.ok)
        workbench.dialogs().error(QStringLiteral("错误"), drawErrorText(reference));
    return draw.line;
}

templates::OrderMode QuickPanel::orderMode(const Workbench &workbench)
{
    const auto *options = workbench.service<FieldTagOptions>();
    // Without the options service the order counts as Free.
    return options && options->sameOrder() ? templates::OrderMode::Same : templates::OrderMode::Free;
}

void QuickPanel::showWorkingList(const Workbench &workbench, const QList<Gbk> &tags)
{
    if (auto *options = workbench.service<FieldTagOptions>())
        options->listTags(tags);
}

int QuickPanel::passCount(QWidget *scope)
{
    auto *box = scope ? scope->findChild<QComboBox *>(QStringLiteral("高速层次组合框")) : nullptr;
    if (!box)
        return 0;
    bool clamped = false;
    const int passes = templates::boundedCount(box->currentText(), templates::kMaxPasses, &clamped);
    // Only a clamped value is written back, so the box shows the count in use and other input
    // stays as typed.
    if (clamped)
        box->setCurrentText(QString::number(passes));
    return passes;
}

bool QuickPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Both bars are created together, so checking one covers the other.
    if (watched == m_frame && event->type() == QEvent::Resize && m_lineProgress) {
        // Below the button, down to the frame's bottom and at most 200 tall.
        const int height = std::clamp(m_frame->height() - 324, 0, 200);
        // A frame 424 tall gives bars of 100, ending 4 pixels above its bottom edge; one 600 tall
        // is capped at 200, and one of 324 or less gives 0.
        m_lineProgress->setGeometry(2, 320, 10, height);
        m_passProgress->setGeometry(14, 320, 10, height);
    }
    // The resize is passed on and not consumed, so the frame still handles it itself.
    return QObject::eventFilter(watched, event);
}

} // namespace wensi::fields
