#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace wensi::test {

// Percent-encodes the bytes outside printable ASCII, as the client does.
inline QByteArray pct(const QByteArray &gbk)
{
    QByteArray out;
    for (char c : gbk) {
        if (uchar(c) >= 0x80 || uchar(c) <= 0x20)
            out += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
        else
            out += c;
    }
    return out;
}

// A wensibao-server of its own for one test: started on a free loopback
// port over a library folder, stopped (SIGTERM) when the object goes.
// program is the path of the server, given to the test by its build
// (WENSI_SERVER).
class TestServer
{
public:
    TestServer(const QString &program, const QString &library, const QStringList &extraArgs = {})
    {
        m_process.setProgram(program);
        m_process.setArguments(QStringList{QStringLiteral("--library"), library, QStringLiteral("--port"), QStringLiteral("0")}
                               + extraArgs);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return;
        // The first line on standard output names the port.
        const QDeadlineTimer deadline(20000);
        while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(int(deadline.remainingTime()));
        const QString line = QString::fromLocal8Bit(m_process.readLine());
        const auto match = QRegularExpression(QStringLiteral("listening on (http://\\S+/)")).match(line);
        if (match.hasMatch())
            m_siteRoot = match.captured(1).toLatin1();
    }
    ~TestServer() { stop(); }
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    bool isRunning() const { return !m_siteRoot.isEmpty() && m_process.state() == QProcess::Running; }
    // "http://127.0.0.1:PORT/" and the base URL below it.
    QByteArray siteRoot() const { return m_siteRoot; }
    QByteArray baseUrl() const { return m_siteRoot + "wensi_user/"; }
    quint16 port() const
    {
        const qsizetype colon = m_siteRoot.lastIndexOf(':');
        return quint16(m_siteRoot.mid(colon + 1).chopped(1).toUInt());
    }

    // Stops the server and returns its exit status (-1 if it did not end).
    int stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        m_process.terminate();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
            return -1;
        }
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // Kills the server at once (SIGKILL), as a crash would end it.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    // What the server wrote to standard error: its request log.
    QByteArray log() { return m_log += m_process.readAllStandardError(); }

private:
    QProcess m_process;
    QByteArray m_siteRoot;
    QByteArray m_log;
};

} // namespace wensi::test
