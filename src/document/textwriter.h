#pragma once

#include "common/lineends.h"
#include "common/textencoding.h"

#include <QList>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Writes snapshots of the editor text on a thread of its own, so that the
// keystroke that asked for the write never waits for encoding or the disk.
namespace wensi::document {

class TextWriter : public QObject
{
    Q_OBJECT
public:
    enum class Kind {
        Backup, // a per-change backup: written beside and renamed into place, not synced
        Save,   // the document: written atomically (see writeFileAtomically)
    };

    struct Job
    {
        Kind kind = Kind::Backup;
        QString path;
        // The raw editor text (paragraph ends U+2029) in pieces.
        QList<QString> text;
        lineends::Style style = lineends::Style::CrLf;
        // A save's encoding; backups are always GBK, the program's own files.
        encoding::Encoding encoding;
        // The owner's own mark, handed back with the result.
        quint64 tag = 0;
    };

    enum class Outcome { Written, Failed, Overtaken };

    struct Result
    {
        Kind kind;
        QString path;
        quint64 tag;
        Outcome outcome;
    };

    explicit TextWriter(QObject *parent = nullptr);
    // Writes whatever is still queued before it returns.
    ~TextWriter() override;

    // Queues the job. After each backup the writer rests as long as the
    // backup took, so that backing up a long chapter takes at most half a
    // processor while the author types on. The queue holds at most one
    // waiting job of each kind:
    // a newer one takes the place of one that has not started, whose text it
    // overtakes, and the overtaken one is reported as such.
    void submit(Job job);

    // Waits until every job queued so far has been written.
    void flush();

    // The results of the jobs finished since the last call, in order.
    QList<Result> takeResults();

signals:
    // Emitted from the writer's thread after each job (and for each job
    // overtaken in the queue); connect with a queued connection and collect
    // with takeResults().
    void finished();

private:
    void run();
    static bool write(const Job &job);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;
    QList<Result> m_results;
    bool m_busy = false;
    bool m_stop = false;
    int m_hurry = 0; // callers of flush() waiting
    std::thread m_thread;
};

} // namespace wensi::document
