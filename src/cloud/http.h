#pragma once

#include "settings.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>

#include <atomic>
#include <functional>


namespace wensi::cloud {

// How a request ended. Only Ok carries a body; every other outcome reads as
// the empty reply (no connection). NoConnection: the server could not be
// reached; Closed: it closed the connection without answering.
enum class Outcome { Ok, NoConnection, Closed, TimedOut, CutShort, TooLarge, Cancelled };

// What bounds one request beyond the client's own time-outs: the deadline
// of a whole operation (a download of many files) and a flag another
// thread sets to cancel it. Both are looked at every few milliseconds.
struct Bounds
{
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
    const std::atomic_bool *cancelled = nullptr;
};

struct Reply
{
    Outcome outcome = Outcome::NoConnection;
    QByteArray body;
};

// The HTTP client of the cloud library (libcurl). get() blocks its caller
// until the reply is in, the time-out has passed or the reply grew beyond
// the size limit; on the user-interface thread pending events run meanwhile
// except user input, so the window repaints and progress bars move. A client
// made for a thread of its own (Waiting::Quietly) only waits. Connections to
// the server are kept open between requests. The status code and headers
// are not looked at: an error page is a body like any other. One client
// serves one thread.
class Http
{
public:
    enum class Waiting { LettingEventsRun, Quietly };
    explicit Http(Settings settings, Waiting waiting = Waiting::LettingEventsRun);
    ~Http();
    Http(const Http &) = delete;
    Http &operator=(const Http &) = delete;

    const Settings &settings() const { return m_settings; }

    // url is GBK text as the protocol builds it; bytes outside printable
    // ASCII go out percent-encoded, the server sees the same bytes.
    Reply get(const QByteArray &url, const Bounds &bounds = {});

    // Called after each chunk of a reply arrives (for progress).
    std::function<void(qint64 received)> onProgress;

private:
    Settings m_settings;
    Waiting m_waiting;
    // The transfers of this client and their connection cache. A request
    // started while another waits (from a timer that ran meanwhile) shares
    // them; each finds its own end among the finished ones.
    void *m_multi = nullptr;           // CURLM
    QHash<void *, int> m_finished;     // CURL to its CURLcode
};

// The URL as sent: every byte outside 0x21-0x7E percent-encoded.
QByteArray encodeUrl(const QByteArray &url);

} // namespace wensi::cloud
