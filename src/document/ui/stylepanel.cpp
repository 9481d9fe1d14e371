/*
 * Drives the editor's look in two ways. Size, spacing, text colour and font go through
 * editorformat and apply to the editor as a whole, while colouring a word and aligning paragraphs
 * write formats into the document at chosen places. Each frame is optional and its controls stay
 * null without it, so code that reaches into another panel's controls, or is called from outside
 * to fill one, checks the pointer first. The controls get their start values before they are
 * connected, so building the panels does not restyle the editor.
 */
#include "stylepanel.h"

#include "colourpicker.h"
#include "editorformat.h"

#include "common/random.h"
#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/workbench.h"
#include "document/autolayout.h"
#include "document/search.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>

namespace wensi::document {

namespace {

// The caption of the mode button is also its state: the click handler and colourOccurrences
// compare it with these strings, so no other text may be set on the button.
const QString kChinese = QStringLiteral("中文");
const QString kEnglish = QStringLiteral("英文");
// Must equal the size that editorformat::reset sets, because the reset button puts this number
// into the slider and the box without asking the editor.
constexpr int kStartSize = 12;

QPushButton *addButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QSlider *addSlider(QWidget *parent, const QString &name, int minimum, int maximum, int value)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    // The range comes first, since a slider clamps a value to the range it has at that time.
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    return slider;
}

QLineEdit *addBox(QWidget *parent, const QString &name, const QString &text)
{
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setFixedWidth(36);
    return box;
}

} // namespace

StylePanel::StylePanel(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
    , m_editor(workbench.editor())
{
    if (QWidget *frame = workbench.frame(QStringLiteral("文字大小外形框")))
        buildSizePanel(frame);
    if (QWidget *frame = workbench.frame(QStringLiteral("间距外形框")))
        buildSpacingPanel(frame);
    if (QWidget *frame = workbench.frame(QStringLiteral("颜色外形框")))
        buildColourPanel(frame);
    if (QAction *font = workbench.toolbarAction(QStringLiteral("字体")))
        connect(font, &QAction::triggered, this, &StylePanel::chooseFont);
    // Offered even when no frame was found, as alignment needs only the editor.
    workbench.provide<ParagraphAlignment>(this);
}

void StylePanel::buildSizePanel(QWidget *frame)
{
    m_sizeSlider = addSlider(frame, QStringLiteral("文字大小滚动条"), 6, 72, kStartSize);
    m_sizeBox = addBox(frame, QStringLiteral("字大小框"), QString::number(kStartSize));
    QPushButton *reset = addButton(frame, QStringLiteral("字大小默认按钮"), QStringLiteral("*"));
    reset->setFixedWidth(24);
    auto *row = new QHBoxLayout(frame);
    row->setSizeConstraint(QLayout::SetNoConstraint);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(m_sizeSlider, 1);
    row->addWidget(m_sizeBox);
    row->addWidget(reset);

    connect(m_sizeSlider, &QSlider::valueChanged, this, [this](int size) {
        editorformat::setSize(m_editor, size);
        m_sizeBox->setText(QString::number(size));
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        editorformat::reset(m_editor);
        // Moving the slider would otherwise call setSize again right after the reset. As the
        // blocked signal also fills the box, the box is set by hand below.
        const QSignalBlocker quiet(m_sizeSlider);
        m_sizeSlider->setValue(kStartSize);
        m_sizeBox->setText(QString::number(kStartSize));
        // Read back from the palette, which the reset has just given the automatic colour. The
        // picker is missing when the window has no colour frame.
        if (m_textColour)
            m_textColour->setColour(m_editor->palette().color(QPalette::Text));
    });
}

void StylePanel::buildSpacingPanel(QWidget *frame)
{
    m_spacingSlider = addSlider(frame, QStringLiteral("间距滑块条"), 0, 20, 0);
    m_spacingBox = addBox(frame, QStringLiteral("间距框"), QStringLiteral("0"));
    auto *row = new QHBoxLayout(frame);
    row->setSizeConstraint(QLayout::SetNoConstraint);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(m_spacingSlider, 1);
    row->addWidget(m_spacingBox);

    // The slider acts only through the box: setText raises textChanged, and that handler sets the
    // offset. Slider at 5 gives "5", then setOffset(5), which at 12 points is a baseline offset of
    // about 41.7 percent. textEdited would not do here, as it stays silent on setText.
    connect(m_spacingSlider, &QSlider::valueChanged, this,
            [this](int value) { m_spacingBox->setText(QString::number(value)); });
    // The box may also be typed into; its whole-number part is the offset.
    connect(m_spacingBox, &QLineEdit::textChanged, this,
            [this](const QString &text) { editorformat::setOffset(m_editor, int(layout::countFromBox(text))); });
}

void StylePanel::buildColourPanel(QWidget *frame)
{
    // The left part of the panel; the background pickers of the window
    // share the rest of it.
    auto *area = new QWidget(frame);
    // The area takes the height the frame has at this moment, and no layout is set on the frame to
    // adjust it later.
    area->setGeometry(0, 0, 160, frame->height());
    Dialogs &dialogs = m_workbench.dialogs();
    m_textColour = new ColourPicker(dialogs, QStringLiteral("文字颜色选择器"), area);
    m_textColour->setColour(m_editor->palette().color(QPalette::Text));
    QPushButton *random = addButton(area, QStringLiteral("文字颜色随机按钮"), QStringLiteral("随"));
    m_wordBox = new QLineEdit(area);
    m_wordBox->setObjectName(QStringLiteral("指定查找框"));
    m_wordColour = new ColourPicker(dialogs, QStringLiteral("指定文字颜色选择器"), area);
    m_wordColour->setColour(Qt::red);
    QPushButton *colour = addButton(area, QStringLiteral("变色按钮"), QStringLiteral("变色"));
    m_modeButton = addButton(area, QStringLiteral("变色类型按钮"), kChinese);

    auto *grid = new QGridLayout(area);
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    grid->addWidget(m_textColour, 0, 0);
    grid->addWidget(random, 0, 1);
    grid->addWidget(m_modeButton, 0, 2);
    grid->addWidget(m_wordBox, 1, 0, 1, 2);
    grid->addWidget(m_wordColour, 1, 2);
    grid->addWidget(colour, 1, 3);

    connect(m_textColour, &ColourPicker::colourChosen, this,
            [this](const QColor &c) { editorformat::setColour(m_editor, c); });
    connect(random, &QPushButton::clicked, this, &StylePanel::randomColour);
    connect(colour, &QPushButton::clicked, this, &StylePanel::colourOccurrences);
    connect(m_modeButton, &QPushButton::clicked, this,
            [this] { m_modeButton->setText(m_modeButton->text() == kChinese ? kEnglish : kChinese); });
}

void StylePanel::randomColour()
{
    const QColor colour = colourFromBgr(quint32(random(0, 160000)));
    // The picker is set along with the editor so that it shows the colour in use.
    m_textColour->setColour(colour);
    editorformat::setColour(m_editor, colour);
}

// Finds the stretches first and formats them afterwards. Formatting does not move any text, so the
// positions stay valid through the whole loop.
void StylePanel::colourOccurrences()
{
    const Gbk word = encode(m_wordBox->text());
    const auto mode = m_modeButton->text() == kEnglish ? search::ColourMode::English : search::ColourMode::Chinese;
    const auto stretches = search::occurrencesToColour(editorops::text(m_editor), word, mode);
    if (stretches.isEmpty())
        return;
    // setCharFormat replaces the old format of a stretch instead of merging into it, so everything
    // the word should have is spelled out here. As the word then carries its own size and colour,
    // later changes of the editor's font or palette leave these alone, but setOffset still raises
    // it, since that merges into every character.
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("宋体")});
    // Without the size panel there is no slider to ask, so the start size is used.
    format.setFontPointSize(m_sizeSlider ? m_sizeSlider->value() : kStartSize);
    format.setBaselineOffset(0);
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
    format.setForeground(m_wordColour->colour());
    QTextCursor cursor(m_editor->document());
    // One edit block makes the colouring of all hits a single undo step.
    cursor.beginEditBlock();
    for (const search::Stretch &s : stretches) {
        cursor.setPosition(int(s.start));
        cursor.setPosition(int(s.start + s.length), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    cursor.endEditBlock();
}

void StylePanel::chooseFont()
{
    const auto chosen = m_workbench.dialogs().font(m_editor->font());
    if (!chosen)
        return;
    // One effect at most, the first chosen in this order.
    editorformat::Effect effect = editorformat::Effect::None;
    // A font that is both bold and italic ends up bold only, because setFont turns the other
    // effects off.
    if (chosen->bold())
        effect = editorformat::Effect::Bold;
    else if (chosen->italic())
        effect = editorformat::Effect::Italic;
    else if (chosen->strikeOut())
        effect = editorformat::Effect::StrikeOut;
    else if (chosen->underline())
        effect = editorformat::Effect::Underline;
    editorformat::setFont(m_editor, chosen->family(), chosen->pointSize(), effect);
}

void StylePanel::setWord(const Gbk &word)
{
    // EditorTools passes each new search text here, whether or not the colour panel exists.
    if (m_wordBox)
        m_wordBox->setText(decode(word));
}

void StylePanel::alignParagraphs(Qt::Alignment alignment)
{
    // Merged into each paragraph below, so block properties not named here are kept; margins and
    // first-line indent are cleared because they would shift the aligned text.
    QTextBlockFormat format;
    format.setAlignment(alignment);
    format.setLeftMargin(0);
    format.setRightMargin(0);
    format.setTextIndent(0);
    const QTextCursor selection = m_editor->textCursor();
    QTextDocument *document = m_editor->document();
    QTextBlock block = document->findBlock(selection.selectionStart());
    // The paragraph holding the selection's end is included, even if the selection only touches
    // its start. With paragraphs "ab" and "cd", a selection from 0 to 2 aligns the first, from 0
    // to 3 both. Without a selection both ends are the cursor, and its paragraph alone is aligned.
    const QTextBlock last = document->findBlock(selection.selectionEnd());
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (;; block = block.next()) {
        // Takes the paragraph out of its list, so it is aligned as ordinary text without a list
        // marker.
        if (QTextList *list = block.textList())
            list->remove(block);
        cursor.setPosition(block.position());
        cursor.mergeBlockFormat(format);
        // Tested after the work, so a single paragraph is handled too; the second condition ends
        // the loop at the end of the document.
        if (block == last || !block.next().isValid())
            break;
    }
    cursor.endEditBlock();
}

} // namespace wensi::document
