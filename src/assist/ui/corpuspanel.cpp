#include "corpuspanel.h"

#include "corpusresults.h"

#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/seams/auxiliarypanel.h"
#include "common/ui/seams/firstshown.h"
#include "common/ui/seams/panelcontrols.h"
#include "common/ui/workbench.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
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
constexpr qsizetype kBatchLines = 200;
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
    m_indexPoll.setInterval(40);
    connect(&m_indexPoll, &QTimer::timeout, this, &CorpusPanel::pollIndex);
    m_buildIndex = [](const Gbk &text, const std::atomic<bool> &cancel, std::atomic<int> &progress) {
        return CorpusIndex::build(text, &cancel, &progress);
    };
    // The page's controls when it first shows (or at once, see WhenNeeded);
    // the start-up's listing waits for them.
    if (QWidget *page = workbench.auxiliaryPage(AuxiliaryPanel::Collection)) {
        m_controls = new WhenNeeded({page}, this, [this, page] {
            buildPage(page);
            if (m_startUpAsked)
                startUp();
        });
    }
    if (QTextEdit *editor = workbench.editor())
        m_ownFollowing = connect(editor->document(), &QTextDocument::contentsChange, this, &CorpusPanel::editorChanged);
    workbench.provide<CollectionFollower>(this);
}

CorpusPanel::~CorpusPanel()
{
    stopIndex();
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
    // Shown while the index of a loaded category is being built.
    m_indexBar = new QProgressBar(page);
    m_indexBar->setObjectName(QStringLiteral("采集索引进度条"));
    m_indexBar->setRange(0, CorpusIndex::kProgressEnd);
    m_indexBar->setTextVisible(false);
    m_indexBar->setGeometry(172, 114, 96, 10);
    m_indexBar->hide();
    m_advice = new QLabel(
        QStringLiteral("用户可以自行放置txt格式文档在软件目录\\db\\caiji\\下的分类目录中，注意大小，太大会导致卡顿"), page);
    m_advice->setObjectName(QStringLiteral("采集内容标签1"));
    m_advice->setWordWrap(true);

    // A list view over rows of equal height lays out and draws only the rows
    // in view: the list may run to hundreds of thousands of lines.
    m_results = new QListView(page);
    m_results->setObjectName(QStringLiteral("监控采集框"));
    m_results->setUniformItemSizes(true);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_model = new CorpusResults(m_results);
    m_delegate = new SpacedLineDelegate(m_results);
    m_results->setItemDelegate(m_delegate);
    m_results->setModel(m_model);
    m_page = page;
    placeByWidth();
    page->installEventFilter(this);
    m_model->showText(kUsageNote);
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
    connect(m_results, &QAbstractItemView::clicked, this, &CorpusPanel::showClickedLine);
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
    }
    return QObject::eventFilter(watched, event);
}

void CorpusPanel::startUp()
{
    m_startUpAsked = true;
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
    if (m_controls)
        m_controls->ensure();
    if (row < 0 || row >= m_categories->count())
        return;
    const Gbk category = encode(m_categories->item(row)->text());
    const bool again = category == m_corpus.activeCategory();
    if (!again)
        beforeBufferChanges();
    const QList<Gbk> names = m_corpus.loadCategory(category);
    if (!again)
        startIndex();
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
    if (m_controls)
        m_controls->ensure();
    if (row < 0 || row >= m_files->count() || !m_categories->currentItem())
        return;
    beforeBufferChanges();
    m_corpus.appendFile(encode(m_categories->currentItem()->text()), encode(m_files->item(row)->text()));
    startIndex();
}

void CorpusPanel::beforeBufferChanges()
{
    // A fill still running reads the buffer that is about to change, and
    // anything still holding it would make the change copy it whole.
    m_fill.stop();
    if (m_model)
        m_model->keepRowsOnly();
    stopIndex();
    m_index.reset();
}

void CorpusPanel::startIndex()
{
    stopIndex();
    m_index.reset();
    if (m_corpus.buffer().isEmpty())
        return;
    m_cancelIndex = false;
    m_indexProgress = 0;
    m_indexDone = false;
    m_builder = std::thread([this, text = m_corpus.buffer(), build = m_buildIndex] {
        std::shared_ptr<const CorpusIndex> index = build(text, m_cancelIndex, m_indexProgress);
        {
            const std::lock_guard lock(m_builtMutex);
            m_built = std::move(index);
        }
        m_indexDone = true;
    });
    if (m_indexBar) {
        m_indexBar->setValue(0);
        m_indexBar->show();
    }
    m_indexPoll.start();
}

void CorpusPanel::stopIndex()
{
    m_indexPoll.stop();
    if (m_builder.joinable()) {
        m_cancelIndex = true;
        m_builder.join();
    }
    const std::lock_guard lock(m_builtMutex);
    m_built.reset();
    if (m_indexBar)
        m_indexBar->hide();
}

void CorpusPanel::pollIndex()
{
    if (m_indexBar)
        m_indexBar->setValue(m_indexProgress.load());
    if (!m_indexDone)
        return;
    m_indexPoll.stop();
    m_builder.join();
    std::shared_ptr<const CorpusIndex> built;
    {
        const std::lock_guard lock(m_builtMutex);
        built = std::move(m_built);
    }
    if (built && built->isOf(m_corpus.buffer()))
        m_index = std::move(built);
    if (m_indexBar)
        m_indexBar->hide();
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

void CorpusPanel::lookup(const Gbk &preceding, Through through)
{
    if (!m_results)
        return;
    m_fill.stop();
    const Gbk key = collectionKey(preceding, keyLength());
    m_keyLabel->setText(decode(key));
    // Through the index once it is ready; the scan until then.
    m_model->start(LineScan(m_corpus.buffer(), key, through == Through::Scan ? nullptr : m_index));
    m_model->fetch(kFirstScreen);
    resumeFill();
}

bool CorpusPanel::hasMore() const
{
    return m_model && m_model->canFetchMore({});
}

bool CorpusPanel::wantsMore() const
{
    if (!m_results || !hasMore())
        return false;
    // Rows are of equal height: the list should reach a few screens below
    // the first row in view.
    const int rowHeight = qMax(1, m_results->sizeHintForRow(0));
    const int screen = qMax(1, m_results->viewport()->height() / rowHeight + 1);
    const QModelIndex top = m_results->indexAt(QPoint(1, 1));
    const int first = top.isValid() ? top.row() : 0;
    return m_model->rowCount() - first < (kScreensAhead + 1) * screen;
}

void CorpusPanel::resumeFill()
{
    if (wantsMore() && !m_fill.isActive())
        m_fill.start();
}

void CorpusPanel::fillStep()
{
    QElapsedTimer clock;
    clock.start();
    while (wantsMore() && clock.elapsed() < kBatchMilliseconds)
        m_model->fetch(kBatchLines);
    if (!wantsMore())
        m_fill.stop();
}

void CorpusPanel::applySpacing()
{
    if (!m_results)
        return;
    bool ok = false;
    const int points = m_spacing->text().toInt(&ok);
    m_delegate->setSpacing(ok ? points : 0, m_results->logicalDpiY());
    m_results->doItemsLayout();
    m_results->viewport()->update();
}

void CorpusPanel::showClickedLine(const QModelIndex &index)
{
    m_preview->setPlainText(m_model->lineText(index.row()));
}

void CorpusPanel::openFolder()
{
    m_workbench.dialogs().openFolder(QDir::cleanPath(m_workbench.runDir().path(kCollectionRoot)));
}

} // namespace wensi::assist
