#pragma once

#include <httplib.h>

#include <cstddef>

namespace wensi::server {

// The bounds on the head of one request (request line and headers).
struct HeadLimits
{
    size_t maxBytes = 24 * 1024;   // the whole head
    size_t maxLineBytes = 8190;       // what the library allows, line end aside
    size_t maxHeaders = 100;
};

// cpp-httplib's server with the head of every request bounded while it is
// read: a request whose head passes a bound is answered 431 and its
// connection closed, before the headers pile up in memory (the library
// itself limits the length of a line but not their number). The keep-alive
// loop is this class's, over a socket stream that counts the head's bytes
// as the library takes them; the rest is the library's request handling.
class BoundedServer : public httplib::Server
{
public:
    explicit BoundedServer(HeadLimits limits = {}) : m_limits(limits) {}

    // True on the thread that is refusing a request for its head, while the
    // library finishes it (its logger sees it then).
    static bool refusingHead();

private:
    bool process_and_close_socket(socket_t sock) override;

    HeadLimits m_limits;
};

} // namespace wensi::server
