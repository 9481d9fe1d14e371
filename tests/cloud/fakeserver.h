/*
 * Listens on a loopback port and works by signals alone, so it answers only while the event loop
 * of its thread turns. Each new connection is tied to serve(), which gathers bytes up to the blank
 * line that ends a request head, records the first line, then takes mode and body from the first
 * matching route, or else from the constructor. A route must therefore be added before the request
 * it is meant for comes in.
 */
#pragma once

// An HTTP server in the test process that answers every request the same
// way, well or badly, and keeps the request lines it saw. Routes answer the
// requests whose line holds their text in their own way.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace wensi::test {

class FakeServer : public QObject
{
public:
    enum class Mode { Page, Stall, CutShort, Garbage, Close };

    explicit FakeServer(Mode mode, QByteArray body = {}, QByteArray status = "200 OK")
        : m_mode(mode)
        , m_body(std::move(body))
        , m_status(std::move(status))
    {
        // Port 0 lets the system choose a free port, so test programs running side by side do not
        // collide; siteRoot() asks for the number afterwards.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_sockets.append(socket);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    // Requests whose line contains part are answered in mode with body;
    // the first route that matches counts.
    void route(const QByteArray &part, Mode mode, QByteArray body = {})
    {
        m_routes.append({part, mode, std::move(body)});
    }

    // Looks for part anywhere in the line: "/a.txt" counts a request for a.txt but not one for
    // ba.txt.
    int requestsFor(const QByteArray &part) const
    {
        return int(std::count_if(requestLines.cbegin(), requestLines.cend(),
                                 [&](const QByteArray &line) { return line.contains(part); }));
    }

    QByteArray siteRoot() const { return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()) + '/'; }
    QList<QByteArray> requestLines;

private:
    void serve(QTcpSocket *socket)
    {
        m_pending[socket] += socket->readAll();
        // A head can arrive in pieces, say "GET /x HT" and then the rest; until the blank line is
        // there the pieces wait in m_pending.
        if (!m_pending[socket].contains("\r\n\r\n"))
            return;
        const QByteArray line = m_pending[socket].left(m_pending[socket].indexOf("\r\n"));
        requestLines.append(line);
        m_pending.remove(socket);
        Mode mode = m_mode;
        QByteArray body = m_body;
        for (const Route &r : std::as_const(m_routes)) {
            if (line.contains(r.part)) {
                // A route replaces mode and body but not the status, which stays the constructor's
                // for a Page.
                mode = r.mode;
                body = r.body;
                break;
            }
        }
        switch (mode) {
        case Mode::Stall:
            return; // says nothing and keeps the connection open
        case Mode::Close:
            socket->close();
            return;
        case Mode::Garbage:
            socket->write("\x01\x02\x03 this is not HTTP\r\n\r\n" + body);
            socket->flush();
            socket->disconnectFromHost();
            return;
        case Mode::CutShort:
            // Promises more than it sends: 10 bytes are announced as 22, and an empty body as 2,
            // so that even this one ends too early.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size() * 2 + 2)
                          + "\r\nConnection: close\r\n\r\n" + body);
            socket->flush();
            socket->disconnectFromHost();
            return;
        case Mode::Page:
            socket->write("HTTP/1.1 " + m_status + "\r\nContent-Length: " + QByteArray::number(body.size())
                          + "\r\nConnection: close\r\n\r\n" + body);
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
    }

    struct Route
    {
        QByteArray part;
        Mode mode;
        QByteArray body;
    };
    QList<Route> m_routes;
    Mode m_mode;
    QByteArray m_body;
    QByteArray m_status;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

} // namespace wensi::test
