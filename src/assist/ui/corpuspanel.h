#pragma once

#include "assist/corpus.h"
#include "common/ui/seams/typingfollowers.h"

#include <QObject>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTimer>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QPlainTextEdit;
class QTextEdit;

namespace wensi {
class Workbench;
}

namespace wensi::assist {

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
// had still to list.
//
// The typing monitor hands it the text before the caret at its step of the
// pass (CollectionFollower); where no monitor runs, the panel follows the
// editor's document itself. Either way a change is looked up once.
class CorpusPanel : public QObject, public CollectionFollower
{
    Q_OBJECT
public:
    CorpusPanel(Workbench &workbench, QObject *parent = nullptr);

    // Start-up: fills the category list and highlights its first entry
    // without loading it; applies the display spacing.
    void startUp();

    // The operations behind the controls.
    void loadCategory(int row);
    void appendFile(int row);
    // The collection key lookup for the text before the caret.
    void lookup(const Gbk &preceding);
    void followTyping(const Gbk &preceding) override;
    void applySpacing();
    void showClickedLine();
    void openFolder();

    const Corpus &corpus() const { return m_corpus; }
    // Whether lines of the last lookup are being listed now (the list does
    // not yet reach far enough below what the box shows).
    bool isFilling() const { return m_fill.isActive(); }
    // Whether lines of the last lookup are left to list once the author
    // scrolls towards them.
    bool hasMore() const { return !m_scan.atEnd(); }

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
    void appendResults(const QList<QByteArrayView> &lines);
    int keyLength() const;

    Workbench &m_workbench;
    Corpus m_corpus;
    LineScan m_scan;
    QTimer m_fill;
    QTextCharFormat m_lineFormat;
    QTextBlockFormat m_blockFormat;
    QListWidget *m_categories = nullptr;
    QListWidget *m_files = nullptr;
    QComboBox *m_keyLength = nullptr;
    QLabel *m_keyLabel = nullptr;
    QWidget *m_page = nullptr;
    QLabel *m_advice = nullptr;
    QPlainTextEdit *m_results = nullptr;
    QTextEdit *m_preview = nullptr;
    QLineEdit *m_spacing = nullptr;
    QPushButton *m_openFolder = nullptr;
    QObject *m_categoryViewport = nullptr;
    QObject *m_fileViewport = nullptr;
    QObject *m_resultViewport = nullptr;
    bool m_categoryChosenByPress = false;
    bool m_fileChosenByPress = false;
    bool m_quiet = false;
    QMetaObject::Connection m_ownFollowing;
    int m_lookedUpRevision = -1;
};

} // namespace wensi::assist
