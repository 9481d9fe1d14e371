#pragma once

#include <QObject>

#include <atomic>
#include <functional>

class QThread;

namespace wensi::cloud {

// Work that waits for the network, run on a thread of its own so that the
// author types on while it runs. Progress and the end are delivered on the
// thread that made the object. Destroying it cancels the work and waits for
// the thread, which looks at the flag every few milliseconds.
class Background : public QObject
{
    Q_OBJECT
public:
    using Progress = std::function<void(int done, int total)>;
    using Work = std::function<void(const std::atomic_bool &cancelled, const Progress &progress)>;

    explicit Background(Work work, QObject *parent = nullptr);
    ~Background() override;

    void start();
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    bool isRunning() const;

signals:
    void progressed(int done, int total);
    // After the work has returned; whatever it left for the caller is
    // complete.
    void finished();

private:
    Work m_work;
    std::atomic_bool m_cancelled = false;
    QThread *m_thread = nullptr;
};

} // namespace wensi::cloud
