#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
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

namespace wensi {

// The dynamic property a window sets (true) when its hidden panels are to
// be built when they first show rather than at once. The main window sets
// it for the program's start; windows without it (every test bench) build
// at once.
inline constexpr const char *kBuildsWhenShown = "wensi.buildsWhenShown";

// The controls of a hidden panel, built once: at once, unless the window of
// the panel's widgets builds when shown; then when the first of them shows
// (before its first paint) or when the panel asks for them first, from a
// service or a handler that needs them. Belongs to owner.
class WhenNeeded : public QObject
{
public:
    WhenNeeded(const QList<QWidget *> &widgets, QObject *owner, std::function<void()> build)
        : QObject(owner)
        , m_build(std::move(build))
    {
        bool later = false;
        for (QWidget *widget : widgets) {
            if (!widget)
                continue;
            if (widget->isVisible() || !widget->window()->property(kBuildsWhenShown).toBool()) {
                later = false;
                break;
            }
            later = true;
        }
        if (!later) {
            ensure();
            return;
        }
        for (QWidget *widget : widgets) {
            if (widget) {
                widget->installEventFilter(this);
                m_watched.append(widget);
            }
        }
    }

    // Builds now, if it has not been built yet.
    void ensure()
    {
        if (!m_build)
            return;
        const QList<QPointer<QWidget>> watched = std::exchange(m_watched, {});
        for (const QPointer<QWidget> &widget : watched) {
            if (widget)
                widget->removeEventFilter(this);
        }
        const std::function<void()> build = std::move(m_build);
        m_build = nullptr;
        build();
        // Controls made on a widget that shows already (its show event is
        // where this runs) show as they would have with it.
        for (const QPointer<QWidget> &widget : watched) {
            if (widget)
                showNewChildren(widget);
        }
    }

    bool isBuilt() const { return !m_build; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ensure();
        return QObject::eventFilter(watched, event);
    }

private:
    static void showNewChildren(QWidget *widget)
    {
        if (!widget->isVisible())
            return;
        for (QObject *object : widget->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (!child || child->isWindow())
                continue;
            if (child->isVisible())
                showNewChildren(child);
            else if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
        }
    }

    std::function<void()> m_build;
    QList<QPointer<QWidget>> m_watched;
};

} // namespace wensi
