#pragma once

#include "settings.h"

#include <QByteArray>

#include <QHash>

#include <functional>


namespace wensi::cloud {

// How a request ended. Only Ok carries a body; every other outcome reads as
// the empty reply (no connection).
enum class Outcome { Ok, NoConnection, TimedOut, CutShort, TooLarge };

struct Reply
{
    Outcome outcome = Outcome::NoConnection;
    QByteArray body;
};

// The one HTTP client of the cloud library (libcurl). get() blocks its
// caller until the reply is in, the time-out has passed or the reply grew
// beyond the size limit; meanwhile pending events run except user input, so
// the window repaints and progress bars move. Connections to the server are
// kept open between requests. The status code and headers are not looked
// at: an error page is a body like any other.
class Http
{
public:
    explicit Http(Settings settings);
    ~Http();
    Http(const Http &) = delete;
    Http &operator=(const Http &) = delete;

    const Settings &settings() const { return m_settings; }

    // url is GBK text as the protocol builds it; bytes outside printable
    // ASCII go out percent-encoded, the server sees the same bytes.
    Reply get(const QByteArray &url);

    // Called after each chunk of a reply arrives (for progress).
    std::function<void(qint64 received)> onProgress;

private:
    Settings m_settings;
    // The transfers of this client and their connection cache. A request
    // started while another waits (from a timer that ran meanwhile) shares
    // them; each finds its own end among the finished ones.
    void *m_multi = nullptr;           // CURLM
    QHash<void *, int> m_finished;     // CURL to its CURLcode
};

// The URL as sent: every byte outside 0x21-0x7E percent-encoded.
QByteArray encodeUrl(const QByteArray &url);

} // namespace wensi::cloud
