#pragma once

#include "assist/corpus.h"
#include "assist/corpusindex.h"
#include "common/ui/seams/typingfollowers.h"

#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace wensi {
class WhenNeeded;
class Workbench;
}

namespace wensi::assist {

class CorpusResults;
class SpacedLineDelegate;

// The collection page "采集" of the auxiliary panel: the categories and
// files below "\db\caiji\", the lookup that follows the typing while the
// page shows, the preview of a clicked line and the display spacing.
//
// The lookup lists every matching line of the buffer, however many, as the
// author scrolls to them: the first screenful in the keystroke's own event,
// then in batches from a zero timer until the list reaches a few screens
// below what the box shows; scrolling down lists more in the same way. So a
// key found on every line of a large category costs a keystroke no more
// than one found a few times. The next keystroke drops the lines its key
// had still to list. The box is a list view over a model whose rows are
// views into the buffer.
//
// Once a category is in the buffer, an index of it is built on a thread of
// its own, its progress shown on the page; until it is ready the lookup
// scans the buffer, and from then on goes through the index. Both list the
// same lines in the same order.
//
// The typing monitor hands it the text before the caret at its step of the
// pass (CollectionFollower); where no monitor runs, the panel follows the
// editor's document itself. Either way a change is looked up once.
class CorpusPanel : public QObject, public CollectionFollower
{
    Q_OBJECT
public:
    CorpusPanel(Workbench &workbench, QObject *parent = nullptr);
    ~CorpusPanel() override;

    // How the index is built (on the builder's thread); tests hold it back.
    using IndexBuilder = std::function<std::shared_ptr<const CorpusIndex>(const Gbk &text,
                                                                          const std::atomic<bool> &cancel,
                                                                          std::atomic<int> &progress)>;
    void setIndexBuilder(IndexBuilder builder) { m_buildIndex = std::move(builder); }
    // Whether the index of the buffer as it stands is ready.
    bool hasIndex() const { return m_index != nullptr; }
    // Whether an index is being built.
    bool isIndexing() const { return m_builder.joinable(); }
    const CorpusIndex *index() const { return m_index.get(); }

    // Start-up: fills the category list and highlights its first entry
    // without loading it; applies the display spacing.
    void startUp();

    // The operations behind the controls.
    void loadCategory(int row);
    void appendFile(int row);
    // The collection key lookup for the text before the caret, through the
    // index once it is ready (or always by the scan, for comparison).
    enum class Through { IndexWhenReady, Scan };
    void lookup(const Gbk &preceding, Through through = Through::IndexWhenReady);
    void followTyping(const Gbk &preceding) override;
    void applySpacing();
    void showClickedLine(const QModelIndex &index);
    void openFolder();

    const Corpus &corpus() const { return m_corpus; }
    // Whether lines of the last lookup are being listed now (the list does
    // not yet reach far enough below what the box shows).
    bool isFilling() const { return m_fill.isActive(); }
    // Whether lines of the last lookup are left to list once the author
    // scrolls towards them.
    bool hasMore() const;

    // The first batch of a lookup, listed in the keystroke's own event: more
    // lines than any box shows at once.
    static constexpr qsizetype kFirstScreen = 60;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void placeByWidth();

private:
    void buildPage(QWidget *page);
    void editorChanged();
    void fillStep();
    bool wantsMore() const;
    void resumeFill();
    int keyLength() const;
    // The buffer is about to change: the rows listed keep their text, and
    // an index being built is given up.
    void beforeBufferChanges();
    void startIndex();
    void stopIndex();
    void pollIndex();

    Workbench &m_workbench;
    Corpus m_corpus;
    CorpusResults *m_model = nullptr;
    SpacedLineDelegate *m_delegate = nullptr;
    QTimer m_fill;
    IndexBuilder m_buildIndex;
    std::shared_ptr<const CorpusIndex> m_index;
    std::thread m_builder;
    std::atomic<bool> m_cancelIndex{false};
    std::atomic<int> m_indexProgress{0};
    std::atomic<bool> m_indexDone{false};
    std::mutex m_builtMutex;
    std::shared_ptr<const CorpusIndex> m_built;
    QTimer m_indexPoll;
    // The page may go before the panel does.
    QPointer<QProgressBar> m_indexBar;
    QListWidget *m_categories = nullptr;
    QListWidget *m_files = nullptr;
    QComboBox *m_keyLength = nullptr;
    QLabel *m_keyLabel = nullptr;
    QWidget *m_page = nullptr;
    // The page's controls, built when first needed; the start-up's listing
    // was asked for before them.
    WhenNeeded *m_controls = nullptr;
    bool m_startUpAsked = false;
    QLabel *m_advice = nullptr;
    QListView *m_results = nullptr;
    QTextEdit *m_preview = nullptr;
    QLineEdit *m_spacing = nullptr;
    QPushButton *m_openFolder = nullptr;
    QObject *m_categoryViewport = nullptr;
    QObject *m_fileViewport = nullptr;
    bool m_categoryChosenByPress = false;
    bool m_fileChosenByPress = false;
    bool m_quiet = false;
    QMetaObject::Connection m_ownFollowing;
    int m_lookedUpRevision = -1;
};

} // namespace wensi::assist
