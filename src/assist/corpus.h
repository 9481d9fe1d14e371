#pragma once

#include "corpusindex.h"

#include "common/gbk.h"
#include "common/plain/regularfile.h"
#include "common/rundir.h"

#include <QByteArrayView>
#include <QList>

#include <memory>

// The collection corpus: the author's own source texts, kept as plain GBK
// files in category folders below "\db\caiji\". Choosing a category loads
// its files into one in-memory buffer; while the collection page shows,
// every keystroke lists the buffer's lines that hold the last typed
// characters.
namespace wensi::assist {

// The collection root below the run directory.
inline const Gbk kCollectionRoot = QByteArrayLiteral("\\db\\caiji\\");

class Corpus
{
public:
    explicit Corpus(RunDir runDir);

    // The category folders below the collection root, in file-name order.
    QList<Gbk> categories() const;
    // The corpus files of a category, without ".txt".
    QList<Gbk> files(const Gbk &category) const;

    // Selecting a category: lists its files and, unless it is the active
    // category already, makes the buffer "\r\n" + file 1 + "\r\n" + file 2 ...
    // in list order. Returns the file list.
    QList<Gbk> loadCategory(const Gbk &category);
    // Selecting a file by hand: appends "\r\n" and its text (up to its first
    // zero byte) to the buffer, even when it is in the buffer already. A file
    // that cannot be read appends "\r\n" alone.
    void appendFile(const Gbk &category, const Gbk &file);

    const Gbk &buffer() const { return m_buffer; }
    const Gbk &activeCategory() const { return m_active; }

    // The path of a corpus file of a category.
    QString filePath(const Gbk &category, const Gbk &file) const;

private:
    QString categoryFolder(const Gbk &category) const;
    // Puts "\r\n" and the text of the file at used; returns the end of what
    // the buffer holds now.
    qsizetype appendAt(const QString &path, qsizetype used);

    RunDir m_runDir;
    Gbk m_buffer;
    Gbk m_active;
};

// The text of a corpus file as read: up to its first zero byte, so a file
// in UTF-16 contributes next to nothing.
Gbk corpusText(const QByteArray &content);

// A corpus file opened for reading as any data file is (a link is
// followed, only a regular file within the read limit is opened), by its
// path form. fd is -1 when the file is left out.
struct CorpusFile : plain::RegularFile
{
    explicit CorpusFile(const QString &path);
};

// The line filter's core (plain/linefilter.h) over any text that starts a
// line (a piece of a file, one line of a buffer): the lines from at on that
// hold the key on whole characters, each handed to sink with its line end,
// at most maxLines of them. at moves past the last line handed on, or to the end of the text;
// returns how many lines were handed on.
using LineSink = void (*)(void *context, QByteArrayView line);
qsizetype scanLines(QByteArrayView text, QByteArrayView key, qsizetype &at, qsizetype maxLines, LineSink sink,
                    void *context);

// The lookup key: the last 2 * length bytes of the text before the caret
// (all of it when it is shorter); empty for a length of 0 or less.
Gbk collectionKey(const Gbk &preceding, int length);

// The line filter over a large buffer, in steps: every line that holds the
// key on whole characters, in buffer order, with the line end that closes it
// ("\r\n", or "\n" in a file written on this system), duplicates kept and
// no limit. An empty key lists nothing. The scan can stop after any number
// of lines and go on later, so a window can show the first lines at once
// and the rest while events run.
class LineScan
{
public:
    LineScan() = default;
    // With an index of source, the lines are found through the index where
    // the key allows it; the lines and their order are the same.
    LineScan(Gbk source, Gbk key, std::shared_ptr<const CorpusIndex> index = {});

    // Appends up to maxLines further matching lines to out; returns how many
    // it appended. Scans no further than the last line it appends.
    qsizetype next(Gbk &out, qsizetype maxLines);
    // The same lines as views into source(), with their line ends, nothing
    // copied: a list of megabytes costs no more than finding it. The views
    // hold as long as the source they were found in.
    qsizetype next(QList<QByteArrayView> &out, qsizetype maxLines);
    bool atEnd() const;
    // Whether the lines come through an index.
    bool usesIndex() const { return m_index != nullptr; }

    // Every remaining line at once.
    Gbk rest();

    const Gbk &source() const { return m_source; }

private:
    qsizetype scan(Gbk *bytes, QList<QByteArrayView> *views, qsizetype maxLines);

    Gbk m_source;
    Gbk m_key;
    qsizetype m_at = 0; // a line start: where the scan goes on
    // Through an index: the candidate lines still to judge.
    std::shared_ptr<const CorpusIndex> m_index;
    CorpusIndex::Candidates m_candidates;
    bool m_indexDone = false;
};

} // namespace wensi::assist
