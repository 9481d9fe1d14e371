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
// widget's first paint. Work that belongs to context is dropped when
// context goes first.
inline void whenFirstShown(QWidget *widget, QObject *context, std::function<void()> work)
{
    if (widget->isVisible()) {
        work();
        return;
    }
    class Watcher : public QObject
    {
    public:
        Watcher(QWidget *watched, QObject *context, std::function<void()> work)
            : QObject(watched)
            , m_work(std::move(work))
        {
            watched->installEventFilter(this);
            connect(context, &QObject::destroyed, this, [this] { m_work = nullptr; });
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
    new Watcher(widget, context, std::move(work));
}

} // namespace wensi
