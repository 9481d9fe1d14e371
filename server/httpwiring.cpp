#include "httpwiring.h"

#include "boundedhttp.h"
#include "library.h"

#include <httplib.h>

#include <QDateTime>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace wensi::server {

namespace {

// No request of the protocol carries a body; the registration form carries
// a name. Request lines are limited by the library to 8 KiB, the head of a
// request by BoundedServer.
constexpr size_t kMaxBody = 4096;
constexpr size_t kThreads = 32;

void fill(httplib::Response &res, const Reply &reply)
{
    res.status = reply.status;
    res.set_content(reply.body.constData(), size_t(reply.body.size()), reply.contentType.toStdString());
}

Request requestOf(const httplib::Request &req)
{
    return {QByteArray::fromStdString(req.method), QByteArray::fromStdString(req.target),
            QByteArray::fromStdString(req.body), QByteArray::fromStdString(req.remote_addr),
            QByteArray::fromStdString(req.get_header_value("X-Real-IP"))};
}

// A target is logged as sent, with every byte that is not printable ASCII
// written as %XY, so that one request stays one line.
QByteArray printable(const std::string &text)
{
    QByteArray out;
    for (const char c : text) {
        if (uchar(c) > 0x20 && uchar(c) < 0x7f)
            out.append(c);
        else
            out.append('%').append(QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper());
    }
    return out;
}

void logRequest(const httplib::Request &req, const httplib::Response &res)
{
    const QByteArray line = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1() + ' '
        + printable(req.remote_addr) + ' ' + printable(req.method) + ' ' + printable(req.target) + ' '
        + QByteArray::number(BoundedServer::refusingHead() ? 431 : res.status) + ' ' + QByteArray::number(qulonglong(res.body.size())) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

int serve(Library &library, const ServeOptions &options)
{
    // The signals are taken by a thread of their own, which stops the
    // server; every other thread, the pool's included, keeps them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    BoundedServer http;
    http.set_payload_max_length(kMaxBody);
    // A connection holds a thread of the pool while it is kept alive, so
    // idle clients are let go soon and the pool is large enough that a few
    // of them (or a few slow ones) do not make the others wait.
    http.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    http.set_read_timeout(5);
    http.set_write_timeout(30);
    http.set_keep_alive_timeout(2);
    http.set_keep_alive_max_count(1000);
    // Headers and body go out in separate writes: without this, the body of
    // every kept-alive reply waits for the client's delayed ACK (40 ms).
    http.set_tcp_nodelay(true);

    http.set_pre_routing_handler([&library](const httplib::Request &req, httplib::Response &res) {
        // The registration form is a post: its body is read by the route.
        if (req.method == "POST")
            return httplib::Server::HandlerResponse::Unhandled;
        fill(res, library.answer(requestOf(req)));
        return httplib::Server::HandlerResponse::Handled;
    });
    http.Post("/wensi_zu.php", [&library](const httplib::Request &req, httplib::Response &res) {
        fill(res, library.answer(requestOf(req)));
    });
    // What no route answers (another post, a body above the limit) still
    // gets a page that begins with "<".
    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request &, httplib::Response &res) {
            if (res.body.empty())
                fill(res, errorPage(res.status));
            return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        fill(res, errorPage(500));
    });
    http.set_logger(logRequest);

    const std::string host = options.listen.toStdString();
    const int port = options.port == 0 ? http.bind_to_any_port(host)
                                       : (http.bind_to_port(host, options.port) ? options.port : -1);
    if (port <= 0) {
        std::fprintf(stderr, "wensibao-server: cannot listen on %s port %d\n", host.c_str(), options.port);
        return 1;
    }
    const bool ipv6 = options.listen.contains(u':');
    std::printf("wensibao-server: listening on http://%s%s%s:%d/ (library %s)\n", ipv6 ? "[" : "", host.c_str(),
                ipv6 ? "]" : "", port, library.root().toLocal8Bit().constData());
    std::fflush(stdout);

    std::thread signalWaiter([&http, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        http.stop();
    });
    const bool clean = http.listen_after_bind();
    // listen ends by itself only when the socket fails; wake the waiter.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    return clean ? 0 : 1;
}

} // namespace wensi::server
