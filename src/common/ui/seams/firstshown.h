#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

namespace wensi {

// Runs work once, when widget is first shown (or at once if it is showing
// already): what a hidden panel or page needs only on screen, a picture or a
// folder's listing, is then not paid for at start. The work runs before the
// widget's first paint.
inline void whenFirstShown(QWidget *widget, std::function<void()> work)
{
    if (widget->isVisible()) {
        work();
        return;
    }
    class Watcher : public QObject
    {
    public:
        Watcher(QWidget *watched, std::function<void()> work)
            : QObject(watched)
            , m_work(std::move(work))
        {
            watched->installEventFilter(this);
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show && m_work) {
                watched->removeEventFilter(this);
                const std::function<void()> work = std::move(m_work);
                m_work = nullptr;
                deleteLater();
                work();
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        std::function<void()> m_work;
    };
    new Watcher(widget, std::move(work));
}

} // namespace wensi
