#include "textwriter.h"

#include "backups.h"
#include "chunkedtext.h"
#include "document.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <chrono>

#include <sys/resource.h>
#include <unistd.h>

namespace wensi::document {

namespace {
// A thread of a Linux process has a niceness of its own.
constexpr int kNice = 10;
} // namespace

TextWriter::TextWriter(QObject *parent)
    : QObject(parent)
{
    m_thread = std::thread([this] { run(); });
}

TextWriter::~TextWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void TextWriter::setBackupLimits(const BackupLimits &limits)
{
    std::lock_guard lock(m_mutex);
    m_limits = limits;
}

void TextWriter::forgetBackups()
{
    std::lock_guard lock(m_mutex);
    m_forget = true;
}

void TextWriter::submit(Job job)
{
    job.submitted = std::chrono::steady_clock::now();
    bool overtook = false;
    {
        std::lock_guard lock(m_mutex);
        const auto waiting = std::find_if(m_queue.begin(), m_queue.end(), [&job](const Job &queued) { return queued.kind == job.kind; });
        if (waiting != m_queue.end()) {
            m_results.append({waiting->kind, waiting->path, waiting->tag, Outcome::Overtaken});
            *waiting = std::move(job);
            overtook = true;
        } else {
            m_queue.push_back(std::move(job));
        }
    }
    m_wake.notify_all();
    // Outside the lock: a direct connection collects the results at once.
    if (overtook)
        emit finished();
}

void TextWriter::flush()
{
    std::unique_lock lock(m_mutex);
    // Whoever waits for the writer does not wait for its rest as well.
    ++m_hurry;
    m_wake.notify_all();
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    --m_hurry;
}

QList<TextWriter::Result> TextWriter::takeResults()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_results, {});
}

TextWriter::BackupFigures TextWriter::backupFigures() const
{
    std::lock_guard lock(m_mutex);
    return m_figures;
}

void TextWriter::run()
{
    // Behind the user-interface thread: on a busy machine the keystroke
    // comes first, the copy of the text a moment later.
    ::setpriority(PRIO_PROCESS, pid_t(::gettid()), kNice);
    using Clock = std::chrono::steady_clock;
    Clock::time_point restUntil;
    BackupLimits limits;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            // Stopping still writes what is queued: the last text of the run
            // must reach the disk.
            if (m_queue.empty())
                return;
            // A save or a check goes first and never waits; nor does
            // anything once the writer is stopping or flushed. A backup
            // waits for the end of the rest after the last one, or until the
            // author has paused.
            auto next = std::find_if(m_queue.begin(), m_queue.end(), [](const Job &queued) { return queued.kind != Kind::Backup; });
            if (next == m_queue.end()) {
                next = m_queue.begin();
                const Clock::time_point due = std::min(restUntil, next->submitted + m_limits.pause);
                if (!m_stop && m_hurry == 0 && Clock::now() < due) {
                    const Clock::time_point submitted = next->submitted;
                    m_wake.wait_until(lock, due, [this, submitted] {
                        return m_stop || m_hurry > 0 || m_queue.empty() || m_queue.front().submitted != submitted
                               || std::any_of(m_queue.begin(), m_queue.end(), [](const Job &queued) { return queued.kind != Kind::Backup; });
                    });
                    continue;
                }
            }
            job = std::move(*next);
            m_queue.erase(next);
            m_busy = true;
            limits = m_limits;
            if (std::exchange(m_forget, false)) {
                m_written.clear();
                m_writtenBytes = 0;
                m_figures.kept = 0;
            }
        }
        const Clock::time_point started = Clock::now();
        qint64 size = 0;
        bool written = false;
        switch (job.kind) {
        case Kind::Backup: written = writeBackup(job, limits.folderCap, &size); break;
        case Kind::Save: written = write(job, &size); break;
        case Kind::Check: written = ChunkedText::equals(job.text, job.reference); break;
        }
        if (job.kind == Kind::Backup) {
            const Clock::time_point finished = Clock::now();
            const auto budget = std::chrono::microseconds(size * 1000000 / std::max<qint64>(limits.bytesPerSecond, 1));
            restUntil = std::max(finished + (finished - started), started + budget);
            if (written)
                capBackups(job.path, size, limits.folderCap);
        }
        {
            std::lock_guard lock(m_mutex);
            m_busy = false;
            m_results.append({job.kind, job.path, job.tag, written ? Outcome::Written : Outcome::Failed});
        }
        m_idle.notify_all();
        emit finished();
    }
}

namespace {

// Whether a piece of the raw text ends where its GBK form may be cut: not
// inside a surrogate pair (an escaped line end is one) nor between the
// halves of a "\r\n".
bool endsCleanly(const QString &piece)
{
    return piece.isEmpty() || (!piece.back().isHighSurrogate() && piece.back() != u'\r');
}

} // namespace

bool TextWriter::writeBackup(const Job &job, qint64 cap, qint64 *size)
{
    QHash<const QChar *, qsizetype> before;
    for (qsizetype i = 0; i < qsizetype(m_encoded.size()); ++i) {
        if (!m_encoded[size_t(i)].text.isEmpty())
            before.insert(m_encoded[size_t(i)].text.constData(), i);
    }
    std::vector<Encoded> encoded;
    encoded.reserve(size_t(job.text.size()));
    QList<QByteArray> pieces;
    pieces.reserve(job.text.size());
    *size = 0;
    for (qsizetype i = 0; i < job.text.size();) {
        const QString &piece = job.text.at(i);
        if (endsCleanly(piece) || i + 1 == job.text.size()) {
            // A piece that shares its characters with one of the last backup
            // is the same text.
            const auto found = before.constFind(piece.constData());
            if (found != before.cend() && m_encoded[size_t(*found)].text.size() == piece.size())
                encoded.push_back(m_encoded[size_t(*found)]);
            else
                encoded.push_back({piece, lineends::fromEditor(piece, lineends::Style::CrLf)});
            ++i;
        } else {
            // A character or line end cut in two: the pieces up to a clean
            // end are encoded together, and not kept.
            QString joined;
            do {
                joined += job.text.at(i);
            } while (!endsCleanly(job.text.at(i)) && ++i < job.text.size());
            if (i < job.text.size())
                ++i;
            encoded.push_back({QString(), lineends::fromEditor(joined, lineends::Style::CrLf)});
        }
        pieces.append(encoded.back().bytes);
        *size += encoded.back().bytes.size();
    }
    m_encoded = std::move(encoded);
    makeRoom(*size, cap);
    return Backups::writeFile(job.path, pieces);
}

// Room for the copy about to be written, so that the folder stays within
// its cap while it is written too; the newest copy stays until the new one
// is there.
void TextWriter::makeRoom(qint64 incoming, qint64 cap)
{
    qint64 removed = 0;
    while (m_writtenBytes + incoming > cap && m_written.size() > 1) {
        QFile::remove(m_written.front().path);
        m_writtenBytes -= m_written.front().size;
        m_written.pop_front();
        ++removed;
    }
    std::lock_guard lock(m_mutex);
    m_figures.removed += removed;
    m_figures.kept = m_writtenBytes;
}

void TextWriter::capBackups(const QString &path, qint64 size, qint64 cap)
{
    m_written.push_back({path, size});
    m_writtenBytes += size;
    qint64 removed = 0;
    while (m_writtenBytes > cap && m_written.size() > 1) {
        QFile::remove(m_written.front().path);
        m_writtenBytes -= m_written.front().size;
        m_written.pop_front();
        ++removed;
    }
    std::lock_guard lock(m_mutex);
    ++m_figures.written;
    m_figures.bytesWritten += size;
    m_figures.removed += removed;
    m_figures.kept = m_writtenBytes;
}

bool TextWriter::write(const Job &job, qint64 *size)
{
    const QString text = ChunkedText::join(job.text);
    const QByteArray bytes = fileBytes(text, job.style, job.encoding);
    *size = bytes.size();
    return writeText(job.path, bytes);
}

} // namespace wensi::document
