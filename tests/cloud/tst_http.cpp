/*
 * Checks what Http::get() makes of each kind of answer, from a whole page to a port where nobody
 * listens, and how Settings::read() takes its values from the configuration. A request ends in an
 * Outcome, and where that is a failure the body is expected to be empty, so that half a reply
 * cannot pass for a whole one. FakeServer lives on the thread that calls get(), so get() has to
 * let events through while it waits, or no answer would ever come.
 */
#include "fakeserver.h"
#include "quicksettings.h"

#include "cloud/http.h"
#include "cloud/settings.h"

#include "testrundir.h"

#include "common/ini.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

using namespace wensi;
using namespace wensi::cloud;
using test::FakeServer;

Q_DECLARE_METATYPE(FakeServer::Mode)
Q_DECLARE_METATYPE(wensi::cloud::Outcome)

class TestHttp : public QObject
{
    Q_OBJECT

    static Settings quick(const QByteArray &root) { return test::quickSettings(root); }

private slots:
    // Outcome and body are separate columns because a failed request must also give up the bytes
    // it had already received. The status column matters to Mode::Page alone; the other modes do
    // not send it.
    void replies_data()
    {
        QTest::addColumn<FakeServer::Mode>("mode");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray errorPage = "<!DOCTYPE html><html><body>404</body></html>";
        // The two bytes above 0x7f must come back as they were sent: the body is handed on without
        // a change of character set.
        QTest::newRow("a page") << FakeServer::Mode::Page << QByteArray("200 OK") << QByteArray("abc::\xc4\xe3\r\n")
                                << Outcome::Ok << QByteArray("abc::\xc4\xe3\r\n");
        // The status is not looked at: the server's error page is the body.
        QTest::newRow("error page") << FakeServer::Mode::Page << QByteArray("404 Not Found") << errorPage << Outcome::Ok
                                    << errorPage;
        // Having no body is no failure at this level. The pack functions are the ones that turn
        // such a reply into Failure::Empty.
        QTest::newRow("empty body") << FakeServer::Mode::Page << QByteArray("200 OK") << QByteArray() << Outcome::Ok
                                    << QByteArray();
        // 200000 bytes against the limit of 4096 set by quickSettings(). The reply is dropped
        // whole, not trimmed to the limit.
        QTest::newRow("far too large") << FakeServer::Mode::Page << QByteArray("200 OK") << QByteArray(200000, 'x')
                                       << Outcome::TooLarge << QByteArray();
        // 11 bytes are sent and 24 announced; the 11 that arrived are not given out.
        QTest::newRow("cut short") << FakeServer::Mode::CutShort << QByteArray() << QByteArray("half a pack")
                                   << Outcome::CutShort << QByteArray();
        QTest::newRow("closed unanswered")
            << FakeServer::Mode::Close << QByteArray() << QByteArray() << Outcome::Closed << QByteArray();
    }

    void replies()
    {
        QFETCH(FakeServer::Mode, mode);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, expected);
        FakeServer server(mode, body, status);
        Http http(quick(server.siteRoot()));
        const Reply reply = http.get(server.siteRoot() + "wensi_user/x.txt");
        QCOMPARE(reply.outcome, outcome);
        QCOMPARE(reply.body, expected);
    }

    // Leaves open how the client sees such an answer, as a failure or as a reply without the text.
    // What it rules out is Ok together with the garbage as the body.
    void garbageIsNoPack()
    {
        FakeServer server(FakeServer::Mode::Garbage, "more garbage");
        Http http(quick(server.siteRoot()));
        const Reply reply = http.get(server.siteRoot() + "x");
        QVERIFY(reply.outcome != Outcome::Ok || !reply.body.contains("garbage"));
    }

    void stalledServerEndsInTheTimeOut()
    {
        // The connection is accepted and the request read, but nothing is written, so without a
        // limit of its own get() would wait for ever.
        FakeServer server(FakeServer::Mode::Stall);
        Http http(quick(server.siteRoot()));
        QElapsedTimer clock;
        clock.start();
        const Reply reply = http.get(server.siteRoot() + "x");
        QCOMPARE(reply.outcome, Outcome::TimedOut);
        QVERIFY(reply.body.isEmpty());
        // Ended by the client's own timer, not by the test's.
        QVERIFY2(clock.elapsed() < 20000, QByteArray::number(clock.elapsed()).constData());
    }

    // The deadline of a whole operation and a cancel from another thread
    // end a request the server holds, long before its own time-outs.
    void boundsEndARequest_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("deadline") << false << Outcome::TimedOut;
        QTest::newRow("cancelled") << true << Outcome::Cancelled;
    }
    void boundsEndARequest()
    {
        QFETCH(bool, cancel);
        QFETCH(Outcome, outcome);
        FakeServer server(FakeServer::Mode::Stall);
        Settings settings = quick(server.siteRoot());
        // Both lie beyond the 20 s allowed at the end, so a pass means that the deadline or the
        // cancel ended the request.
        settings.connectTimeoutMs = 60000;
        settings.replyTimeoutMs = 60000;
        Http http(settings);
        std::atomic_bool cancelled = false;
        if (cancel)
            QTimer::singleShot(300, [&cancelled] { cancelled = true; });
        QElapsedTimer clock;
        clock.start();
        // Each row leaves one bound to act. For "deadline" it is the 300 ms, and the flag stays
        // false; for "cancelled" the deadline is 60 s off and the flag is set after 300 ms. That
        // timer runs on this very thread, so it fires only because get() turns the event loop.
        const Reply reply = http.get(server.siteRoot() + "x", Bounds{QDeadlineTimer(cancel ? 60000 : 300), &cancelled});
        QCOMPARE(reply.outcome, outcome);
        QVERIFY(reply.body.isEmpty());
        QVERIFY2(clock.elapsed() < 20000, QByteArray::number(clock.elapsed()).constData());
    }

    void serverDown()
    {
        // A port that was free a moment ago: nobody listens.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        // The number has to be read before close(), as a server that no longer listens reports
        // port 0.
        const QByteArray root = "http://127.0.0.1:" + QByteArray::number(probe.serverPort()) + '/';
        probe.close();
        Http http(quick(root));
        const Reply reply = http.get(root + "wensi_user/id_qu.php");
        QCOMPARE(reply.outcome, Outcome::NoConnection);
        QVERIFY(reply.body.isEmpty());
    }

    void valuesGoOutAsTheirGbkBytes()
    {
        FakeServer server(FakeServer::Mode::Page, "ok");
        Http http(quick(server.siteRoot()));
        // 你 is c4 e3; "&" and "_" of the protocol stay as they are.
        http.get(server.siteRoot() + "wensi_user/id_qu.php?qu=\xc4\xe3&id=\xc4\xe3_zi&lei=cc x");
        QCOMPARE(server.requestLines.size(), 1);
        // The space has to become %20, because a bare one would end the address within the request
        // line. Bytes above 0x7f are escaped one by one, so c4 e3 gives %C4%E3 and not the escapes
        // of the UTF-8 form.
        QCOMPARE(server.requestLines.first(), QByteArray("GET /wensi_user/id_qu.php?qu=%C4%E3&id=%C4%E3_zi&lei=cc%20x HTTP/1.1"));
    }

    void notHttpIsNoRequest()
    {
        // The root is never asked for. An address that is not http gets the same outcome as a
        // server that is down, so callers need no case of their own for it.
        Http http(quick("http://127.0.0.1:1/"));
        QCOMPARE(http.get("file:///etc/passwd").outcome, Outcome::NoConnection);
        QVERIFY(http.get("file:///etc/passwd").body.isEmpty());
    }

    void settingsFromTheConfiguration()
    {
        test::TestRunDir dir;
        const QString ini = dir.runDir().path(encode(QStringLiteral("\\配置.ini")));
        // Read before the test writes any value, to have the defaults that the later checks fall
        // back on.
        Settings defaults = Settings::read(dir.runDir());
        QCOMPARE(defaults.siteRoot, QByteArray("http://127.0.0.1:8080/"));
        QCOMPARE(defaults.baseUrl(), QByteArray("http://127.0.0.1:8080/wensi_user/"));
        QCOMPARE(defaults.registration, QByteArray("http://127.0.0.1:8080/wensi_zu.php"));

        const Gbk section = encode(QStringLiteral("云端"));
        // Written without a closing slash, which read() adds. The address for registration is
        // built from the same root, so it moves along with it.
        ini::write(ini, section, encode(QStringLiteral("服务器")), "http://example.org:9000");
        ini::write(ini, section, encode(QStringLiteral("连接超时")), "2500");
        // A negative time is refused and the default stays, while the 2500 beside it is taken: one
        // bad value does not spoil the others.
        ini::write(ini, section, encode(QStringLiteral("回复超时")), "-4");
        const Settings s = Settings::read(dir.runDir());
        QCOMPARE(s.siteRoot, QByteArray("http://example.org:9000/"));
        QCOMPARE(s.registration, QByteArray("http://example.org:9000/wensi_zu.php"));
        QCOMPARE(s.connectTimeoutMs, 2500);
        QCOMPARE(s.replyTimeoutMs, defaults.replyTimeoutMs);

        // Only web addresses are taken.
        ini::write(ini, section, encode(QStringLiteral("服务器")), "file:///etc/");
        // Falls back to the default, not to the good address that stood there before.
        QCOMPARE(Settings::read(dir.runDir()).siteRoot, defaults.siteRoot);
    }
};

QTEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
