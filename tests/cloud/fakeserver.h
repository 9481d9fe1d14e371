#pragma once

// An HTTP server in the test process that answers every request the same
// way, well or badly, and keeps the request lines it saw.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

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
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_sockets.append(socket);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    QByteArray siteRoot() const { return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()) + '/'; }
    QList<QByteArray> requestLines;

private:
    void serve(QTcpSocket *socket)
    {
        m_pending[socket] += socket->readAll();
        if (!m_pending[socket].contains("\r\n\r\n"))
            return;
        requestLines.append(m_pending[socket].left(m_pending[socket].indexOf("\r\n")));
        m_pending.remove(socket);
        switch (m_mode) {
        case Mode::Stall:
            return; // says nothing and keeps the connection open
        case Mode::Close:
            socket->close();
            return;
        case Mode::Garbage:
            socket->write("\x01\x02\x03 this is not HTTP\r\n\r\n" + m_body);
            socket->flush();
            socket->disconnectFromHost();
            return;
        case Mode::CutShort:
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_body.size() * 2)
                          + "\r\nConnection: close\r\n\r\n" + m_body);
            socket->flush();
            socket->disconnectFromHost();
            return;
        case Mode::Page:
            socket->write("HTTP/1.1 " + m_status + "\r\nContent-Length: " + QByteArray::number(m_body.size())
                          + "\r\nConnection: close\r\n\r\n" + m_body);
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
    }

    Mode m_mode;
    QByteArray m_body;
    QByteArray m_status;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

} // namespace wensi::test
