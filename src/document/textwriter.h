#pragma once

#include "common/lineends.h"
#include "common/textencoding.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Writes snapshots of the editor text on a thread of its own, so that the
// keystroke that asked for the write never waits for encoding or the disk;
// also compares a snapshot with the editor's text off the user-interface
// thread.
namespace wensi::document {

class TextWriter : public QObject
{
    Q_OBJECT
public:
    enum class Kind {
        Backup, // a per-change backup: written beside and renamed into place, not synced
        Save,   // the document: written atomically (see writeFileAtomically)
        Check,  // nothing written: Written when text joined is reference, Failed otherwise
    };

    struct Job
    {
        Kind kind = Kind::Backup;
        QString path;
        // The raw editor text (paragraph ends U+2029) in pieces.
        QList<QString> text;
        lineends::Style style = lineends::Style::CrLf;
        // A check's text to compare with: the editor's own, read by a save.
        QString reference;
        // A save's encoding; backups are always GBK, the program's own files.
        encoding::Encoding encoding;
        // The owner's own mark, handed back with the result.
        quint64 tag = 0;
        // When it was handed in (set by submit).
        std::chrono::steady_clock::time_point submitted;
    };

    // How much the backups may write. A backup of S bytes is followed by a
    // rest of S / bytesPerSecond (at least as long as the write took) before
    // the next one starts, so a long chapter typed into without pause gets
    // a copy every so often and a short one a copy per change; a backup
    // that has waited pause since its change without being overtaken (the
    // author has stopped typing) is written at once. Once the backups
    // written by this writer add up to more than folderCap bytes, the
    // oldest of them are deleted, never the latest one.
    struct BackupLimits
    {
        qint64 bytesPerSecond = 5 * 1024 * 1024;
        qint64 folderCap = qint64(2) * 1024 * 1024 * 1024;
        std::chrono::milliseconds pause{500};
    };

    enum class Outcome { Written, Failed, Overtaken };

    // What the backups of this writer have done so far.
    struct BackupFigures
    {
        qint64 written = 0;      // copies written
        qint64 bytesWritten = 0; // their bytes, the removed ones included
        qint64 removed = 0;      // copies deleted to stay within the cap
        qint64 kept = 0;         // bytes of the copies still counted against the cap
    };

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

    void setBackupLimits(const BackupLimits &limits);
    // Forgets the backups written so far (their folder has been emptied):
    // they no longer count towards the cap.
    void forgetBackups();

    // Queues the job. Backups wait as BackupLimits says. The queue holds at
    // most one waiting job of each kind:
    // a newer one takes the place of one that has not started, whose text it
    // overtakes, and the overtaken one is reported as such.
    void submit(Job job);

    // Waits until every job queued so far has been written.
    void flush();

    // The results of the jobs finished since the last call, in order.
    QList<Result> takeResults();

    BackupFigures backupFigures() const;

signals:
    // Emitted from the writer's thread after each job (and for each job
    // overtaken in the queue); connect with a queued connection and collect
    // with takeResults().
    void finished();

private:
    // A piece of the text in its GBK form, kept from one backup to the
    // next: the pieces the edit did not touch are not encoded again.
    struct Encoded
    {
        QString text;
        QByteArray bytes;
    };
    struct Written
    {
        QString path;
        qint64 size;
    };

    void run();
    bool write(const Job &job, qint64 *size);
    bool writeBackup(const Job &job, qint64 cap, qint64 *size);
    void makeRoom(qint64 incoming, qint64 cap);
    void capBackups(const QString &path, qint64 size, qint64 cap);

    BackupLimits m_limits; // guarded by m_mutex
    // The writer thread's own.
    std::vector<Encoded> m_encoded;
    std::deque<Written> m_written;
    qint64 m_writtenBytes = 0;
    bool m_forget = false; // guarded by m_mutex

    BackupFigures m_figures; // guarded by m_mutex

    mutable std::mutex m_mutex;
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
