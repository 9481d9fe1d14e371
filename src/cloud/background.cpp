/*
 * Runs one piece of work on a worker thread, at most once per object, since m_thread is never
 * reset.
 */
#include "background.h"

#include <QThread>

namespace wensi::cloud {

Background::Background(Work work, QObject *parent)
    : QObject(parent)
    , m_work(std::move(work))
{
}

Background::~Background()
{
    // The flag goes first, or wait() would last until the work ended by itself; deleting a QThread
    // that still runs is fatal.
    m_cancelled = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void Background::start()
{
    if (m_thread)
        return;
    m_thread = QThread::create([this] {
        // Emitted from the worker: queued to the receivers of this thread.
        m_work(m_cancelled, [this](int done, int total) { emit progressed(done, total); });
    });
    connect(m_thread, &QThread::finished, this, &Background::finished, Qt::QueuedConnection);
    m_thread->start();
}

bool Background::isRunning() const
{
    return m_thread && !m_thread->isFinished();
}

} // namespace wensi::cloud
