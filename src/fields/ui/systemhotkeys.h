#pragma once

#include <QObject>

#include <memory>

namespace wensi::fields {

// System-wide hotkeys: a combination registered here is reported by
// pressed() while any program has the keyboard focus. Registration fails
// (returns 0) when another program or another hotkey of this service holds
// the combination, or the platform offers no such service (Wayland without
// X11, the offscreen platform).
class SystemHotkeys : public QObject
{
    Q_OBJECT
public:
    enum Modifier { Ctrl = 1, Shift = 2, Alt = 4 };

    using QObject::QObject;

    // keyCode: the character code of the key, "A" to "Z" (65 to 90), digits
    // and other Latin-1 characters. Returns the identifier, 0 on failure.
    virtual int registerHotkey(int modifiers, int keyCode) = 0;
    virtual void unregisterHotkey(int id) = 0;

    // The service of the platform the application runs on: X11 key grabs on
    // the root window, or one whose registrations always fail.
    static std::unique_ptr<SystemHotkeys> forPlatform();

signals:
    void pressed(int id);
};

} // namespace wensi::fields
