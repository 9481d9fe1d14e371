#include "corpuspanel.h"

#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/seams/auxiliarypanel.h"
#include "common/ui/seams/panelcontrols.h"
#include "common/ui/workbench.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace wensi::assist {

namespace {

const QString kUsageNote = QStringLiteral(
    "#使用采集注意\n\n#使用前应该先选择类目，用户也可以自行创建类目，放置自己的TXT文档，官网有详细演示视频可反复查看\n\n"
    "#若电脑配置不高，请将素材文件变小或者分割成多个文件，或者细分类目，让同步采集保持最高效率\n\n"
    "#若电脑卡顿，请参考上行说明，即可解决问题");

// How much a batch of the fill may take before the events get their turn.
constexpr qint64 kBatchMilliseconds = 8;
constexpr qsizetype kBatchLines = 40;
// How far below what the box shows its list reaches, in screens of it: the
// rest is listed as the author scrolls towards it.
constexpr int kScreensAhead = 3;

// The up to 20 character positions before the caret, as GBK text, read
// through a cursor of its own so that the editor's selection never moves.
Gbk precedingText(const QTextEdit *editor)
{
    // While the document is being replaced the editor's cursor may still
    // stand where the old text ended.
    const int caret = qBound(0, editor->textCursor().position(), editor->document()->characterCount() - 1);
    QTextCursor cursor(editor->document());
    cursor.setPosition(qMax(0, caret - 20));
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    // Half of a character outside the Basic Multilingual Plane is no text.
    if (!text.isEmpty() && text.front().isLowSurrogate())
        text.remove(0, 1);
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return editorops::fromEditorText(text);
}

} // namespace

CorpusPanel::CorpusPanel(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
    , m_corpus(workbench.runDir())
{
    m_fill.setInterval(0);
    connect(&m_fill, &QTimer::timeout, this, &CorpusPanel::fillStep);
    if (QWidget *page = workbench.auxiliaryPage(AuxiliaryPanel::Collection))
        buildPage(page);
    if (QTextEdit *editor = workbench.editor())
        m_ownFollowing = connect(editor->document(), &QTextDocument::contentsChange, this, &CorpusPanel::editorChanged);
    workbench.provide<CollectionFollower>(this);
}

void CorpusPanel::buildPage(QWidget *page)
{
    m_categories = new QListWidget(page);
    m_categories->setObjectName(QStringLiteral("采集目录列表框"));
    m_categories->setGeometry(4, 4, 80, 140);
    m_files = new QListWidget(page);
    m_files->setObjectName(QStringLiteral("临时采集文件列表框"));
    m_files->setGeometry(88, 4, 80, 140);

    auto *lengthCaption = new QLabel(QStringLiteral("采集字数"), page);
    lengthCaption->setGeometry(172, 4, 52, 22);
    m_keyLength = new QComboBox(page);
    m_keyLength->setObjectName(QStringLiteral("取字框"));
    for (int i = 1; i <= 20; ++i)
        m_keyLength->addItem(QString::number(i));
    m_keyLength->setGeometry(224, 4, 44, 22);
    auto *spacingCaption = new QLabel(QStringLiteral("间距："), page);
    spacingCaption->setGeometry(172, 30, 52, 22);
    m_spacing = new QLineEdit(QStringLiteral("5"), page);
    m_spacing->setObjectName(QStringLiteral("采集间距框"));
    m_spacing->setGeometry(224, 30, 44, 22);
    m_keyLabel = new QLabel(page);
    m_keyLabel->setObjectName(QStringLiteral("采集内容标签"));
    m_keyLabel->setGeometry(172, 56, 96, 22);
    m_openFolder = new QPushButton(QStringLiteral("打开素材文件夹"), page);
    m_openFolder->setObjectName(QStringLiteral("打开素材文件夹按钮"));
    m_openFolder->setGeometry(172, 82, 96, 26);
    m_advice = new QLabel(
        QStringLiteral("用户可以自行放置txt格式文档在软件目录\\db\\caiji\\下的分类目录中，注意大小，太大会导致卡顿"), page);
    m_advice->setObjectName(QStringLiteral("采集内容标签1"));
    m_advice->setWordWrap(true);

    // A plain-text box lays out only the lines in view: the list may run to
    // tens of thousands of lines, and a rich-text layout of all of them would
    // cost seconds after each keystroke.
    m_results = new QPlainTextEdit(page);
    m_results->setObjectName(QStringLiteral("监控采集框"));
    m_page = page;
    placeByWidth();
    page->installEventFilter(this);
    m_results->setPlainText(kUsageNote);
    m_preview = new QTextEdit(page);
    m_preview->setObjectName(QStringLiteral("监控采集预览框"));
    m_preview->setAcceptRichText(false);
    m_preview->setGeometry(page->width() - 780, 4, 380, 140);
    m_preview->installEventFilter(this);
    if (auto *controls = m_workbench.service<PanelControls>())
        controls->registerControl(PanelControl::CollectionPreview, m_preview);

    m_workbench.addTip(m_categories, QStringLiteral("素材文件夹内的分类目录表，选定其一个即可！"));
    m_workbench.addTip(m_spacing, QStringLiteral("用于确认采集后内容排列的间距！"));
    m_workbench.addTip(m_keyLength, QStringLiteral("用于确认采集的字数！"));
    m_workbench.addTip(m_results, QStringLiteral("采集后的内容，可点击查看！"));
    m_workbench.addTip(m_preview, QStringLiteral("采集后点击出来的内容！"));

    // A list entry is chosen by the keyboard or a click, and a click on the
    // entry that is chosen already chooses it again: a category is listed
    // anew, a file appended once more.
    connect(m_categories, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_quiet || row < 0)
            return;
        loadCategory(row);
        m_categoryChosenByPress = true;
    });
    connect(m_categories, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (!std::exchange(m_categoryChosenByPress, false))
            loadCategory(m_categories->row(item));
    });
    connect(m_files, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_quiet || row < 0)
            return;
        appendFile(row);
        m_fileChosenByPress = true;
    });
    connect(m_files, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (!std::exchange(m_fileChosenByPress, false))
            appendFile(m_files->row(item));
    });
    m_categoryViewport = m_categories->viewport();
    m_categoryViewport->installEventFilter(this);
    m_fileViewport = m_files->viewport();
    m_fileViewport->installEventFilter(this);
    m_resultViewport = m_results->viewport();
    m_resultViewport->installEventFilter(this);
    // Scrolling or a taller box asks for the lines still to be listed.
    connect(m_results->verticalScrollBar(), &QScrollBar::valueChanged, this, &CorpusPanel::resumeFill);
    connect(m_results->verticalScrollBar(), &QScrollBar::rangeChanged, this, &CorpusPanel::resumeFill);
    connect(m_spacing, &QLineEdit::textChanged, this, &CorpusPanel::applySpacing);
    connect(m_openFolder, &QPushButton::clicked, this, &CorpusPanel::openFolder);
}

// The notes keep to the right edge of the page and the result box takes the
// room between the controls on the left and the preview, whatever the width
// the page is given after it is built. On a narrow page the notes give up
// width rather than lie over the preview, which the window moves itself.
void CorpusPanel::placeByWidth()
{
    const int width = m_page->width();
    const int besidePreview = m_preview ? m_preview->geometry().right() + 1 + 6 : 0;
    const int left = std::max(width - 396, besidePreview);
    m_advice->setGeometry(left, 4, std::max(120, width - 4 - left), 140);
    m_results->setGeometry(272, 4, qMax(120, width - 272 - 784), 140);
}

bool CorpusPanel::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_page && event->type() == QEvent::Resize)
        || (watched == m_preview && (event->type() == QEvent::Move || event->type() == QEvent::Resize))) {
        placeByWidth();
    } else if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_categoryViewport)
            m_categoryChosenByPress = false;
        else if (watched == m_fileViewport)
            m_fileChosenByPress = false;
    } else if (watched == m_resultViewport && event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The press has put the caret on the clicked line.
        showClickedLine();
    }
    return QObject::eventFilter(watched, event);
}

void CorpusPanel::startUp()
{
    if (!m_categories)
        return;
    m_quiet = true;
    m_categories->clear();
    for (const Gbk &name : m_corpus.categories())
        m_categories->addItem(decode(name));
    // Highlighted only: the buffer stays empty until the author chooses.
    if (m_categories->count() > 0)
        m_categories->setCurrentRow(0);
    m_quiet = false;
    applySpacing();
}

void CorpusPanel::loadCategory(int row)
{
    if (row < 0 || row >= m_categories->count())
        return;
    // A fill still running reads the buffer that is about to change.
    m_fill.stop();
    m_scan = LineScan();
    const Gbk category = encode(m_categories->item(row)->text());
    const QList<Gbk> names = m_corpus.loadCategory(category);
    m_quiet = true;
    m_files->clear();
    for (const Gbk &name : names)
        m_files->addItem(decode(name));
    // The load went through the list from first to last.
    if (m_files->count() > 0)
        m_files->setCurrentRow(m_files->count() - 1);
    m_quiet = false;
}

void CorpusPanel::appendFile(int row)
{
    if (row < 0 || row >= m_files->count() || !m_categories->currentItem())
        return;
    m_fill.stop();
    m_scan = LineScan();
    m_corpus.appendFile(encode(m_categories->currentItem()->text()), encode(m_files->item(row)->text()));
}

int CorpusPanel::keyLength() const
{
    bool ok = false;
    const int n = m_keyLength->currentText().toInt(&ok);
    return ok ? n : 0;
}

void CorpusPanel::editorChanged()
{
    const auto *auxiliary = m_workbench.service<AuxiliaryPanel>();
    if (m_results && auxiliary && auxiliary->shownPage() == AuxiliaryPanel::Collection) {
        lookup(precedingText(m_workbench.editor()));
        m_lookedUpRevision = m_workbench.editor()->document()->revision();
    }
}

void CorpusPanel::followTyping(const Gbk &preceding)
{
    // From the monitor's first pass on, the monitor drives the lookup; the
    // change that brought that pass may have been looked up already.
    if (m_ownFollowing) {
        disconnect(m_ownFollowing);
        m_ownFollowing = {};
        if (m_workbench.editor()->document()->revision() == m_lookedUpRevision)
            return;
    }
    const auto *auxiliary = m_workbench.service<AuxiliaryPanel>();
    if (m_results && auxiliary && auxiliary->shownPage() == AuxiliaryPanel::Collection)
        lookup(preceding);
}

void CorpusPanel::lookup(const Gbk &preceding)
{
    if (!m_results)
        return;
    m_fill.stop();
    const Gbk key = collectionKey(preceding, keyLength());
    m_keyLabel->setText(decode(key));
    m_results->clear();
    QTextCursor cursor(m_results->document());
    cursor.setBlockFormat(m_blockFormat);
    cursor.setBlockCharFormat(m_lineFormat);
    m_scan = LineScan(m_corpus.buffer(), key);
    QList<QByteArrayView> first;
    m_scan.next(first, kFirstScreen);
    appendResults(first);
    resumeFill();
}

bool CorpusPanel::wantsMore() const
{
    if (!m_results || m_scan.atEnd())
        return false;
    const QScrollBar *bar = m_results->verticalScrollBar();
    return bar->maximum() - bar->value() < kScreensAhead * qMax(1, bar->pageStep());
}

void CorpusPanel::resumeFill()
{
    if (wantsMore() && !m_fill.isActive())
        m_fill.start();
}

void CorpusPanel::fillStep()
{
    // Small batches until the time is up: putting lines into the box costs
    // more than finding them, so each batch is listed before the next is
    // looked for.
    QElapsedTimer clock;
    clock.start();
    while (wantsMore() && clock.elapsed() < kBatchMilliseconds) {
        QList<QByteArrayView> batch;
        m_scan.next(batch, kBatchLines);
        appendResults(batch);
    }
    if (!wantsMore())
        m_fill.stop();
    if (m_scan.atEnd())
        m_scan = LineScan();
}

void CorpusPanel::appendResults(const QList<QByteArrayView> &lines)
{
    if (lines.isEmpty())
        return;
    // Each listed line becomes a paragraph of the box; its line end is the
    // paragraph end. A line feed is never part of a character, so each line
    // decodes on its own as it would within the whole.
    QString text;
    for (QByteArrayView line : lines) {
        const bool ended = line.endsWith('\n');
        if (ended)
            line.chop(line.endsWith("\r\n") ? 2 : 1);
        text += decode(Gbk::fromRawData(line.data(), line.size()));
        if (ended)
            text += u'\n';
    }
    // Appending must not scroll the box away from what the author reads.
    QScrollBar *bar = m_results->verticalScrollBar();
    const int scrolled = bar->value();
    QTextCursor cursor(m_results->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, m_lineFormat);
    bar->setValue(scrolled);
}

void CorpusPanel::applySpacing()
{
    if (!m_results)
        return;
    bool ok = false;
    const int points = m_spacing->text().toInt(&ok);
    const qreal offset = ok ? points : 0;
    // The characters are raised (or lowered) by the offset, and the lines
    // move apart by as much, so that a raised line never runs into the one
    // above it.
    const qreal fontPoints = m_results->font().pointSizeF() > 0 ? m_results->font().pointSizeF() : 9;
    m_lineFormat = QTextCharFormat();
    m_lineFormat.setBaselineOffset(offset * 100 / fontPoints);
    m_blockFormat = QTextBlockFormat();
    const qreal pixels = std::abs(offset) * m_results->logicalDpiY() / 72.0;
    m_blockFormat.setLineHeight(pixels, QTextBlockFormat::LineDistanceHeight);
    QTextCursor all(m_results->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(m_lineFormat);
    all.mergeBlockFormat(m_blockFormat);
}

void CorpusPanel::showClickedLine()
{
    m_preview->setPlainText(m_results->textCursor().block().text());
}

void CorpusPanel::openFolder()
{
    m_workbench.dialogs().openFolder(QDir::cleanPath(m_workbench.runDir().path(kCollectionRoot)));
}

} // namespace wensi::assist
