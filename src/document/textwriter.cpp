#include "textwriter.h"

#include "backups.h"
#include "chunkedtext.h"
#include "document.h"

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

void TextWriter::submit(Job job)
{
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

void TextWriter::run()
{
    // Behind the user-interface thread: on a busy machine the keystroke
    // comes first, the copy of the text a moment later.
    ::setpriority(PRIO_PROCESS, pid_t(::gettid()), kNice);
    using Clock = std::chrono::steady_clock;
    Clock::time_point restUntil;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            // Stopping still writes what is queued: the last text of the run
            // must reach the disk.
            if (m_queue.empty())
                return;
            // After a backup the writer rests as long as it took, so that
            // backups of a long chapter typed into without pause take at
            // most half of a processor; the next snapshot waits (and may be
            // overtaken meanwhile). A save, a flush and the stop do not wait.
            const bool resting = !m_stop && m_hurry == 0 && Clock::now() < restUntil;
            auto next = m_queue.begin();
            if (resting)
                next = std::find_if(m_queue.begin(), m_queue.end(), [](const Job &queued) { return queued.kind == Kind::Save; });
            if (next == m_queue.end()) {
                m_wake.wait_until(lock, restUntil, [this] {
                    return m_stop || m_hurry > 0
                           || std::any_of(m_queue.begin(), m_queue.end(), [](const Job &queued) { return queued.kind == Kind::Save; });
                });
                continue;
            }
            job = std::move(*next);
            m_queue.erase(next);
            m_busy = true;
        }
        const Clock::time_point started = Clock::now();
        const bool written = write(job);
        if (job.kind == Kind::Backup) {
            const Clock::time_point finished = Clock::now();
            restUntil = finished + (finished - started);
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

bool TextWriter::write(const Job &job)
{
    const QString text = ChunkedText::join(job.text);
    if (job.kind == Kind::Backup)
        return Backups::writeFile(job.path, lineends::fromEditor(text, lineends::Style::CrLf));
    return writeText(job.path, encoding::writeText(lineends::fromEditor(text, job.style), job.encoding));
}

} // namespace wensi::document
