// System-wide hotkeys on X11: each combination is grabbed as a passive key
// grab on the root window, so the server sends its key presses to us
// whichever window has the focus. The grab matches the modifier state
// exactly, so every combination is grabbed four times, with and without
// NumLock and CapsLock.
#include "systemhotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace wensi::fields {

namespace {

Q_LOGGING_CATEGORY(lcHotkeys, "wensi.fields.hotkeys")

constexpr xcb_keysym_t kNumLockKeysym = 0xff7f;

class UnavailableHotkeys final : public SystemHotkeys
{
public:
    int registerHotkey(int, int) override { return 0; }
    void unregisterHotkey(int) override {}
};

class X11Hotkeys final : public SystemHotkeys, public QAbstractNativeEventFilter
{
public:
    explicit X11Hotkeys(xcb_connection_t *connection)
        : m_connection(connection)
        , m_symbols(xcb_key_symbols_alloc(connection))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        m_numLock = numLockMask();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11Hotkeys() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        const QList<int> ids = m_grabs.keys();
        for (int id : ids)
            unregisterHotkey(id);
        xcb_key_symbols_free(m_symbols);
    }

    int registerHotkey(int modifiers, int keyCode) override
    {
        const std::optional<xcb_keycode_t> key = keycodeOf(keyCode);
        if (!key || modifiers == 0)
            return 0;
        Grab grab{*key, modifierMask(modifiers)};
        // The server lets a client grab what it already holds, so a second
        // hotkey of ours on the same combination would be granted, shadow
        // the first and take its grab away when it is changed: it is
        // refused as one another program holds.
        for (const Grab &held : std::as_const(m_grabs)) {
            if (held.key == grab.key && held.mask == grab.mask) {
                qCDebug(lcHotkeys) << "combination already held by another hotkey, key code" << keyCode;
                return 0;
            }
        }
        QList<xcb_void_cookie_t> cookies;
        for (uint16_t extra : lockCombinations())
            cookies.append(xcb_grab_key_checked(m_connection, 1, m_root, grab.mask | extra, grab.key,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        bool refused = false;
        for (const xcb_void_cookie_t &cookie : std::as_const(cookies)) {
            if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                refused = true;
                std::free(error);
            }
        }
        if (refused) {
            // Another client holds the combination (in one of its lock
            // states): take back what we got so that nothing half works.
            ungrab(grab);
            qCDebug(lcHotkeys) << "grab refused for key code" << keyCode;
            return 0;
        }
        const int id = ++m_lastId;
        m_grabs.insert(id, grab);
        return id;
    }

    void unregisterHotkey(int id) override
    {
        const auto found = m_grabs.constFind(id);
        if (found == m_grabs.constEnd())
            return;
        ungrab(*found);
        m_grabs.erase(found);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
        const uint16_t relevant = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1;
        for (auto it = m_grabs.constBegin(); it != m_grabs.constEnd(); ++it) {
            if (it->key == press->detail && it->mask == (press->state & relevant)) {
                // Handled after the event: the insertion pastes through the
                // clipboard, which talks to the X server itself.
                QMetaObject::invokeMethod(this, [this, id = it.key()] { emit pressed(id); }, Qt::QueuedConnection);
                return true;
            }
        }
        return false;
    }

private:
    struct Grab
    {
        xcb_keycode_t key;
        uint16_t mask;
    };

    QList<uint16_t> lockCombinations() const
    {
        return {0, XCB_MOD_MASK_LOCK, m_numLock, uint16_t(XCB_MOD_MASK_LOCK | m_numLock)};
    }

    void ungrab(const Grab &grab)
    {
        for (uint16_t extra : lockCombinations())
            xcb_ungrab_key(m_connection, grab.key, m_root, grab.mask | extra);
        xcb_flush(m_connection);
    }

    static uint16_t modifierMask(int modifiers)
    {
        uint16_t mask = 0;
        if (modifiers & Ctrl)
            mask |= XCB_MOD_MASK_CONTROL;
        if (modifiers & Shift)
            mask |= XCB_MOD_MASK_SHIFT;
        if (modifiers & Alt)
            mask |= XCB_MOD_MASK_1;
        return mask;
    }

    std::optional<xcb_keycode_t> keycodeOf(int keyCode) const
    {
        if (keyCode <= 0x20 || keyCode > 0xff)
            return std::nullopt;
        // Latin-1 keysyms equal their character codes; a letter key
        // carries the small letter.
        xcb_keysym_t keysym = xcb_keysym_t(keyCode);
        if (keyCode >= 'A' && keyCode <= 'Z')
            keysym += 'a' - 'A';
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        if (!codes)
            return std::nullopt;
        const xcb_keycode_t first = codes[0];
        std::free(codes);
        if (first == XCB_NO_SYMBOL)
            return std::nullopt;
        return first;
    }

    // The modifier bit that NumLock sets on this server (Mod2 almost
    // everywhere, but the keyboard map decides).
    uint16_t numLockMask() const
    {
        uint16_t mask = XCB_MOD_MASK_2;
        xcb_keycode_t *numLock = xcb_key_symbols_get_keycode(m_symbols, kNumLockKeysym);
        if (!numLock)
            return mask;
        auto cookie = xcb_get_modifier_mapping(m_connection);
        if (xcb_get_modifier_mapping_reply_t *reply = xcb_get_modifier_mapping_reply(m_connection, cookie, nullptr)) {
            const xcb_keycode_t *map = xcb_get_modifier_mapping_keycodes(reply);
            const int perModifier = reply->keycodes_per_modifier;
            for (int modifier = 0; modifier < 8; ++modifier) {
                for (int i = 0; i < perModifier; ++i) {
                    const xcb_keycode_t code = map[modifier * perModifier + i];
                    for (const xcb_keycode_t *n = numLock; *n != XCB_NO_SYMBOL; ++n) {
                        if (code != 0 && code == *n)
                            mask = uint16_t(1u << modifier);
                    }
                }
            }
            std::free(reply);
        }
        std::free(numLock);
        return mask;
    }

    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols;
    xcb_window_t m_root = 0;
    uint16_t m_numLock = XCB_MOD_MASK_2;
    QHash<int, Grab> m_grabs;
    int m_lastId = 0;
};

} // namespace

std::unique_ptr<SystemHotkeys> SystemHotkeys::forPlatform()
{
    if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (xcb_connection_t *connection = x11->connection())
            return std::make_unique<X11Hotkeys>(connection);
    }
    return std::make_unique<UnavailableHotkeys>();
}

} // namespace wensi::fields
