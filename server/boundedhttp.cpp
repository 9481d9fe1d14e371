#include "boundedhttp.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>

namespace wensi::server {

namespace {

thread_local bool tlRefusingHead = false;

bool waitFor(int sock, short events, int milliseconds)
{
    pollfd p{sock, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, milliseconds);
        if (n >= 0)
            return n > 0;
        if (errno != EINTR)
            return false;
    }
}

void addressOf(int sock, bool peer, std::string &ip, int &port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    const int got = peer ? ::getpeername(sock, reinterpret_cast<sockaddr *>(&address), &length)
                         : ::getsockname(sock, reinterpret_cast<sockaddr *>(&address), &length);
    if (got != 0)
        return;
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    if (::getnameinfo(reinterpret_cast<sockaddr *>(&address), length, host, sizeof(host), service, sizeof(service),
                      NI_NUMERICHOST | NI_NUMERICSERV)
        == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

// The connection's bytes, read ahead into a buffer and handed to the
// library as it asks; while a head is being read every byte is counted.
class HeadCountingStream : public httplib::Stream
{
public:
    HeadCountingStream(int sock, const HeadLimits &limits, int readTimeoutMs, int writeTimeoutMs)
        : m_sock(sock), m_limits(limits), m_readTimeoutMs(readTimeoutMs), m_writeTimeoutMs(writeTimeoutMs)
    {
    }

    void startRequest()
    {
        m_inHead = true;
        m_headBytes = 0;
        m_lines = 0;
        m_lineBytes = 0;
    }
    bool overLimit() const { return m_overLimit; }
    bool hasBuffered() const { return m_begin < m_end; }
    bool waitReadable(int milliseconds) const { return hasBuffered() || waitFor(m_sock, POLLIN, milliseconds); }

    bool is_readable() const override { return waitReadable(m_readTimeoutMs); }
    bool is_writable() const override { return waitFor(m_sock, POLLOUT, m_writeTimeoutMs); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_overLimit)
            return -1;
        if (!hasBuffered()) {
            if (!is_readable())
                return -1;
            ssize_t n;
            do
                n = ::recv(m_sock, m_buffer, sizeof(m_buffer), 0);
            while (n < 0 && errno == EINTR);
            if (n <= 0)
                return n;
            m_begin = 0;
            m_end = size_t(n);
        }
        size_t count = std::min(size, m_end - m_begin);
        if (m_inHead)
            count = countHead(count);
        if (m_overLimit)
            return -1;
        std::memcpy(ptr, m_buffer + m_begin, count);
        m_begin += count;
        return ssize_t(count);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        // What the library answers a refused head goes nowhere: the
        // connection gets the 431 instead.
        if (m_overLimit)
            return ssize_t(size);
        if (!is_writable())
            return -1;
        ssize_t n;
        do
            n = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { addressOf(m_sock, true, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { addressOf(m_sock, false, ip, port); }
    socket_t socket() const override { return m_sock; }

    void sendAll(const char *data, size_t size)
    {
        while (size > 0 && waitFor(m_sock, POLLOUT, m_writeTimeoutMs)) {
            const ssize_t n = ::send(m_sock, data, size, MSG_NOSIGNAL);
            if (n <= 0 && errno != EINTR)
                return;
            if (n > 0) {
                data += n;
                size -= size_t(n);
            }
        }
    }

    void drain(size_t maxBytes, int maxMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        size_t total = 0;
        while (total < maxBytes) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !waitFor(m_sock, POLLIN, int(left.count())))
                return;
            const ssize_t n = ::recv(m_sock, m_buffer, sizeof(m_buffer), 0);
            if (n <= 0 && errno != EINTR)
                return;
            total += size_t(std::max<ssize_t>(n, 0));
        }
    }

private:
    // Counts the bytes about to be handed out; returns how many of them
    // belong to the head or come before its end (the rest waits for the
    // next read, when the body is no longer counted).
    size_t countHead(size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            const char c = m_buffer[m_begin + i];
            ++m_headBytes;
            if (c == '\n') {
                const bool blank = m_lineBytes == 0 && m_lines > 0;
                ++m_lines;
                m_lineBytes = 0;
                if (blank) {
                    m_inHead = false;
                    return i + 1;
                }
            } else if (c != '\r') {
                ++m_lineBytes;
            }
            // The request line is bounded by the library (414).
            if (m_headBytes > m_limits.maxBytes || (m_lines > 0 && m_lineBytes > m_limits.maxLineBytes)
                || m_lines > m_limits.maxHeaders + 1) {
                m_overLimit = true;
                tlRefusingHead = true;
                return 0;
            }
        }
        return count;
    }

    int m_sock;
    HeadLimits m_limits;
    int m_readTimeoutMs;
    int m_writeTimeoutMs;
    char m_buffer[4096];
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_inHead = true;
    bool m_overLimit = false;
    size_t m_headBytes = 0;
    size_t m_lines = 0;
    size_t m_lineBytes = 0;
};

const char kRefusal[] = "HTTP/1.1 431 Request Header Fields Too Large\r\n"
                        "Content-Type: text/html\r\n"
                        "Connection: close\r\n"
                        "Content-Length: 152\r\n\r\n"
                        "<!DOCTYPE html>\r\n<html><head><title>431 Request Header Fields Too Large</title></head>"
                        "<body><h1>431 Request Header Fields Too Large</h1></body></html>\r\n";

} // namespace

bool BoundedServer::refusingHead()
{
    return tlRefusingHead;
}

bool BoundedServer::process_and_close_socket(socket_t sock)
{
    const int one = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    const int readMs = int(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000);
    const int writeMs = int(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000);
    HeadCountingStream stream(sock, m_limits, readMs, writeMs);
    // Called by the library once a request line and its headers are read;
    // after a request that never got there, the stream's place is unknown
    // and the connection ends.
    bool parsed = false;
    const std::function<void(httplib::Request &)> onParsed = [&parsed](httplib::Request &) { parsed = true; };
    bool ok = false;
    for (size_t left = keep_alive_max_count_; left > 0 && is_running(); --left) {
        // Wait for the next request a while, in slices, so that a stopping
        // server is not held up by an idle connection.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
        bool readable = false;
        while (!(readable = stream.waitReadable(50)) && is_running() && std::chrono::steady_clock::now() < deadline) {
        }
        if (!readable)
            break;
        stream.startRequest();
        bool closed = false;
        tlRefusingHead = false;
        parsed = false;
        ok = process_request(stream, left == 1, closed, onParsed);
        if (stream.overLimit()) {
            stream.sendAll(kRefusal, sizeof(kRefusal) - 1);
            // Closed with unread bytes, the connection would be reset and
            // the client might lose the answer: what follows is read and
            // dropped, within bounds, first.
            ::shutdown(sock, SHUT_WR);
            stream.drain(1024 * 1024, 1000);
            break;
        }
        if (!ok || closed || !parsed)
            break;
    }
    tlRefusingHead = false;
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

} // namespace wensi::server
