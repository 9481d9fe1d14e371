/*
 * Runs the server program as its own process and talks to it over real connections on the local
 * machine. A fixture fills a library in a temporary folder and closes it again, then a TestServer
 * is started on that folder. Well-formed requests go through a network access manager in fetch(),
 * while malformed or oversized ones go as raw bytes through exchange(), whose answers bodyOf()
 * cuts open. The tests cover status codes, size limits, parallel and stalled clients,
 * registration, and the log, which they read after stopping the server.
 */
#include "server/library.h"

#include "gbkliteral.h"
#include "testpostgres.h"
#include "testserver.h"

#include <QRegularExpression>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace wensi;
using namespace wensi::server;
using wensi::test::g;
using wensi::test::pct;
using wensi::test::TestServer;

namespace {

// A library with one account, a catalogue and a field pack.
struct Fixture
{
    // Holds the library folder the server is pointed at. The folder is deleted with the fixture,
    // so a test declares its Fixture before its TestServer: locals are destroyed in reverse order,
    // and the server goes first.
    QTemporaryDir dir;
    // The access code of the one account. The server answers record queries with its digest, so
    // the tests compare with passwordDigest(code) and not with the code.
    QByteArray code;
    QStringList serverArgs = test::testDatabaseArgs();
    Fixture()
    {
        // A local on purpose: it is destroyed when the constructor ends, so this process no longer
        // has the library open when the server process starts on the same data.
        Library library(dir.path(), test::freshTestDatabase());
        QVERIFY(library.open());
        QVERIFY(library.addAccount(g(u"张三"), &code).isEmpty());
        QVERIFY(library.grant(g(u"张三"), "zi", "zi001").isEmpty());
        // Three catalogue entries are added but a pack is published for zi001 alone. That leaves
        // zi002 listed yet absent, which gives answersTheProtocol() its 404.
        for (int i = 1; i <= 3; ++i)
            QVERIFY(library.addCatalogueLine("zi", "1", "zi00" + QByteArray::number(i) + g(u"字段")).isEmpty());
        QVERIFY(library.publishPack("zi", "zi001", QByteArray(100000, '\x81')).isEmpty());
    }
};

// Blocks until the reply is finished and returns its body whatever the status, so error pages can
// be examined too. When no HTTP answer came at all, the status attribute is invalid and *status
// becomes 0.
QByteArray fetch(QNetworkAccessManager &net, const QByteArray &url, int *status = nullptr)
{
    QNetworkRequest request(QUrl::fromEncoded(url));
    QNetworkReply *reply = net.get(request);
    // The spy must exist before the wait, and the wait is skipped for a reply already finished:
    // its signal would not come a second time and the wait would run its full 20 seconds.
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        done.wait(20000);
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // The reply belongs to the manager and was just in use by the event loop, so it is released by
    // deleteLater() and not deleted on the spot.
    reply->deleteLater();
    return body;
}

// Sends bytes as they are and returns everything the server answers until
// it closes the connection.
QByteArray exchange(quint16 port, const QByteArray &bytes)
{
    QTcpSocket socket;
    // Works on the blocking waitFor calls of the socket, without an event loop. A connection that
    // fails gives an empty answer, which then fails the caller's check on the status line.
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000))
        return {};
    socket.write(bytes);
    // Read until the server closes or the body announced is complete: a
    // server may keep the connection for the next request.
    QByteArray answer;
    // Tells whether the first answer has come in whole: the size less the header part and its
    // four-byte end mark must reach Content-Length. With the mark at 100 and a length of 20, that
    // takes 124 bytes. Without a Content-Length it stays false, and reading goes on until the
    // server closes or is silent for 20 seconds.
    auto complete = [&answer] {
        const qsizetype end = answer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const auto length = QRegularExpression(QStringLiteral("(?i)content-length: (\\d+)"))
                                .match(QString::fromLatin1(answer.left(end)));
        return length.hasMatch() && answer.size() - end - 4 >= length.captured(1).toLongLong();
    };
    while (!complete() && socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(20000))
        answer += socket.readAll();
    // The last bytes may arrive together with the close, which ends the loop before they are read,
    // so the buffer is emptied once more.
    return answer + socket.readAll();
}

// Returns what follows the first blank line, or nothing when the header part never ended. Given
// the tail of a longer answer, it works on the response that tail begins with.
QByteArray bodyOf(const QByteArray &answer)
{
    const qsizetype end = answer.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : answer.mid(end + 4);
}

} // namespace

class TestServerHttp : public QObject
{
    Q_OBJECT

public:
    // testPostgres() returns a reference to a pointer. It stays null unless initTestCase() set it,
    // and deleting null does nothing.
    ~TestServerHttp() override { delete test::testPostgres(); }

private slots:
    void initTestCase();
    void answersTheProtocol();
    void rawRequests_data();
    void rawRequests();
    void everyHeadOnAConnectionIsBounded();
    void manyClientsAtOnce();
    void aStalledClientHoldsNoOneUp();
    void registersThroughTheForm();
    void logsEachRequestOnOneLineAndStopsOnTerm();
};

// A QSKIP or a failure here keeps the test functions from running. Without a wish for PostgreSQL
// it returns at once and the pointer stays null.
void TestServerHttp::initTestCase()
{
    if (!test::TestPostgres::wanted())
        return;
    if (test::TestPostgres::binDir().isEmpty())
        QSKIP("PostgreSQL (initdb, pg_ctl) is not installed");
    test::testPostgres() = new test::TestPostgres;
    // start() reports failure as text, and an empty string means that the database is up.
    const QString failed = test::testPostgres()->start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestServerHttp::answersTheProtocol()
{
    Fixture f;
    TestServer server(QStringLiteral(WENSI_SERVER), f.dir.path(), f.serverArgs);
    QVERIFY(server.isRunning());
    // Nobody beyond this machine, unless --listen says so.
    QVERIFY(server.siteRoot().startsWith("http://127.0.0.1:"));
    QNetworkAccessManager net;
    const QByteArray base = server.baseUrl();
    const QByteArray name = pct(g(u"张三"));

    // For a record query qu is the first four bytes of the account name. This name is exactly four
    // bytes in GBK, so the same escaped text serves for qu and id.
    QCOMPARE(fetch(net, base + "id_qu_end.php?qu=" + name + "&id=" + name + "_sn&lei=cc"), passwordDigest(f.code));
    QCOMPARE(fetch(net, base + "id_qu.php?qu=" + name + "_zi&id=" + name + "_zi&lei=cc"), QByteArray("zi::zi001"));
    // Lines are numbered from 0001 and joined by CR LF, with no line break after the last one.
    QCOMPARE(fetch(net, base + "id_qu.php?qu=zi_1&id=zi&lei=cc_biao"),
             "0001zi001" + g(u"字段") + "\r\n0002zi002" + g(u"字段") + "\r\n0003zi003" + g(u"字段"));
    // A large body of bytes outside ASCII shows that the file arrives complete and without any
    // conversion of its characters.
    QCOMPARE(fetch(net, base + "cc_data_zi/quan/zi001.txt"), QByteArray(100000, '\x81'));
    int status = 0;
    QVERIFY(fetch(net, base + "cc_data_zi/quan/zi002.txt", &status).startsWith('<'));
    QCOMPARE(status, 404);
    QVERIFY(fetch(net, server.siteRoot() + "favicon.ico").startsWith('<'));
}

void TestServerHttp::rawRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");   // what the body starts with

    // The blank line ends the request head, and Connection: close asks the server to close after
    // the answer, so that exchange() need not wait for a time-out.
    const QByteArray close = " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    QTest::newRow("GBK bytes sent unescaped")
        << "GET /wensi_user/id_qu.php?qu=" + g(u"张三") + "_zi&id=" + g(u"张三") + "_zi&lei=cc" + close << QByteArray("200")
        << QByteArray("zi::zi001");
    // Sent as raw bytes, so no client library can tidy the path before the server sees it.
    QTest::newRow("dot-dot out of the served folder")
        << "GET /wensi_user/../library.sqlite" + close << QByteArray("404") << QByteArray("<");
    QTest::newRow("encoded dot-dot") << "GET /wensi_user/cc_data_zi/quan/%2e%2e/%2e%2e/%2e%2e/library.sqlite" + close
                                     << QByteArray("404") << QByteArray("<");
    QTest::newRow("a target above the limit") << "GET /wensi_user/id_qu.php?qu=" + QByteArray(9000, 'a') + close
                                              << QByteArray("414") << QByteArray("<");
    QTest::newRow("a header above the limit")
        << "GET / HTTP/1.1\r\nHost: x\r\nX-Long: " + QByteArray(9000, 'a') + "\r\nConnection: close\r\n\r\n"
        << QByteArray("431") << QByteArray("<");
    // Ninety-eight headers here, and Host and Connection below make exactly one hundred. They come
    // to roughly 15 KB together, which must still pass, so the next row fails on the count of 101
    // and not on size.
    QByteArray headers;
    for (int i = 0; i < 98; ++i)
        headers += "X-" + QByteArray::number(i) + ": " + QByteArray(150, 'v') + "\r\n";
    const QByteArray catalogue = "GET /wensi_user/id_qu.php?qu=zi_1&id=zi&lei=cc_biao HTTP/1.1\r\n";
    QTest::newRow("a hundred headers") << catalogue + headers + "Host: x\r\nConnection: close\r\n\r\n"
                                       << QByteArray("200") << QByteArray("0001zi001");
    QTest::newRow("a hundred and one headers") << catalogue + headers + "X-a: b\r\nHost: x\r\nConnection: close\r\n\r\n"
                                               << QByteArray("431") << QByteArray("<");
    // Forty headers of 1000 bytes and two more are far below the count of one hundred, and each is
    // much shorter than the 9000 bytes refused above. It is their sum of about 40 KB that must be
    // refused.
    QByteArray large;
    for (int i = 0; i < 40; ++i)
        large += "X-" + QByteArray::number(i) + ": " + QByteArray(1000, 'v') + "\r\n";
    QTest::newRow("headers above the total size") << catalogue + large + "Host: x\r\nConnection: close\r\n\r\n"
                                                  << QByteArray("431") << QByteArray("<");

    // The five bytes of "name=" and 99995 letters make up the 100000 announced, so the request is
    // well formed and is refused for its size alone.
    QTest::newRow("a form body above the limit")
        << "POST /wensi_zu.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: "
           "application/x-www-form-urlencoded\r\nContent-Length: 100000\r\n\r\nname="
               + QByteArray(99995, 'a')
        << QByteArray("413") << QByteArray("<");
    QTest::newRow("a post elsewhere")
        << QByteArray("POST /wensi_user/id_qu.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 2\r\n\r\nab")
        << QByteArray("404") << QByteArray("<");
    QTest::newRow("garbage") << QByteArray("\x01\x02 hello\r\n\r\n") << QByteArray("400") << QByteArray("<");
}

void TestServerHttp::rawRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    Fixture f;
    TestServer server(QStringLiteral(WENSI_SERVER), f.dir.path(), f.serverArgs);
    QVERIFY(server.isRunning());
    // Every row gets a fresh library and server process, so what one request does to the server
    // cannot colour the next row.
    const QByteArray answer = exchange(server.port(), request);
    if (status.isEmpty()) {
        // Refused without an answer: nothing to check but that it lives on.
        QNetworkAccessManager net;
        QVERIFY(fetch(net, server.siteRoot()).startsWith('<'));
        return;
    }
    QVERIFY2(answer.startsWith("HTTP/1.1 " + status), answer.left(200).constData());
    QVERIFY2(bodyOf(answer).startsWith(body), answer.left(400).constData());
}

// The bound holds for each request of a kept-alive connection, and against
// a flood of headers that is not read to its end.
void TestServerHttp::everyHeadOnAConnectionIsBounded()
{
    Fixture f;
    TestServer server(QStringLiteral(WENSI_SERVER), f.dir.path(), f.serverArgs);
    QVERIFY(server.isRunning());
    // Left without the closing blank line, so the same text can either be completed as a request
    // or be continued with more headers.
    const QByteArray catalogue = "GET /wensi_user/id_qu.php?qu=zi_1&id=zi&lei=cc_biao HTTP/1.1\r\nHost: x\r\n";
    QByteArray flood;
    for (int i = 0; i < 20000; ++i)
        flood += "X: " + QByteArray::number(i) + "\r\n";
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(socket.waitForConnected(10000));
    // Both requests go out in one write. The first is complete and keeps the connection open; the
    // second carries 20000 short headers, about 190 KB, far over the limits.
    socket.write(catalogue + "\r\n" + catalogue + flood + "\r\n");
    QByteArray answer;
    // exchange() would not do here, because it stops once the first answer is complete. This loop
    // reads until the server closes the connection.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(20000))
        answer += socket.readAll();
    answer += socket.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(300).constData());
    // The search starts at 10 to pass over the status line at position 0 and find that of the
    // second answer.
    const qsizetype second = answer.indexOf("HTTP/1.1 ", 10);
    QVERIFY2(second > 0 && answer.mid(second).startsWith("HTTP/1.1 431"), answer.constData());
    QVERIFY(bodyOf(answer.mid(second)).startsWith('<'));
    QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);

    // The server goes on, and logs the refusal as what it answered.
    QNetworkAccessManager net;
    QVERIFY(fetch(net, server.baseUrl() + "id_qu.php?qu=zi_1&id=zi&lei=cc_biao").startsWith("0001zi001"));
    // Drops the client's idle connections before the server is told to stop; the log is read after
    // the stop.
    net.clearConnectionCache();
    QCOMPARE(server.stop(), 0);
    QVERIFY2(server.log().contains(" 431 "), server.log().constData());
}

void TestServerHttp::manyClientsAtOnce()
{
    Fixture f;
    TestServer server(QStringLiteral(WENSI_SERVER), f.dir.path(), f.serverArgs);
    QVERIFY(server.isRunning());
    const QByteArray name = pct(g(u"张三"));
    const QByteArray digestUrl = server.baseUrl() + "id_qu_end.php?qu=" + name + "&id=" + name + "_sn&lei=cc";
    const QByteArray catalogueUrl = server.baseUrl() + "id_qu.php?qu=zi_1&id=zi&lei=cc_biao";

    // Several managers, so that more connections than one manager opens to
    // a host are served at the same time, each thread with its database.
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    QList<QNetworkReply *> replies;
    for (int m = 0; m < 4; ++m) {
        managers.push_back(std::make_unique<QNetworkAccessManager>());
        // Requests alternate: even ones ask for the catalogue, odd ones for the digest. Ten per
        // manager is an even number, so the parity survives in the joint list: reply 13 is the
        // fourth request of the second manager and, like it, odd.
        for (int i = 0; i < 10; ++i)
            replies.append(managers.back()->get(QNetworkRequest(QUrl::fromEncoded(i % 2 ? digestUrl : catalogueUrl))));
    }
    for (int i = 0; i < replies.size(); ++i) {
        QNetworkReply *reply = replies.at(i);
        if (!reply->isFinished())
            QVERIFY(QSignalSpy(reply, &QNetworkReply::finished).wait(30000));
        const QByteArray body = reply->readAll();
        QVERIFY2(i % 2 ? body == passwordDigest(f.code) : body.startsWith("0001zi001"), body.constData());
    }
    // Replies are children of their managers. They have to go first, since clearing the managers
    // would delete them and leave dangling pointers in the list.
    qDeleteAll(replies);
    managers.clear();
    QCOMPARE(server.stop(), 0);
}

void TestServerHttp::aStalledClientHoldsNoOneUp()
{
    Fixture f;
    TestServer server(QStringLiteral(WENSI_SERVER), f.dir.path(), f.serverArgs);
    QVERIFY(server.isRunning());
    // Half a request line, then nothing.
    QTcpSocket stalled;
    stalled.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(stalled.waitForConnected(10000));
    stalled.write("GET /wensi_user/id_qu.php?qu=zi_1&id=zi");
    // Pushes the half line out to the system at once, without which it could wait in the socket's
    // buffer and the server would see a silent connection instead.
    stalled.flush();
    QTest::qWait(0);

    QNetworkAccessManager net;
    QVERIFY(fetch(net, server.baseUrl() + "id_qu.php?qu=zi_1&id=zi&lei=cc_biao").startsWith("0001zi001"));
    // Closed by the server's read time-out, not left open for ever.
    QVERIFY(stalled.state() == QAbstractSocket::UnconnectedState || stalled.waitForDisconnected(20000));
}

void TestServerHttp::registersThroughTheForm()
{
    Fixture f;
    TestServer server(QStringLiteral(WENSI_SERVER), f.dir.path(), f.serverArgs);
    QVERIFY(server.isRunning());
    QNetworkAccessManager net;
    QVERIFY(fetch(net, server.siteRoot() + "wensi_zu.php").contains("<form"));

    QNetworkRequest request(QUrl::fromEncoded(server.siteRoot() + "wensi_zu.php"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = net.post(request, "name=" + pct(g(u"李四")));
    QVERIFY(QSignalSpy(reply, &QNetworkReply::finished).wait(20000));
    const QString page = decode(reply->readAll());
    delete reply;
    // The code is shown once, in the page that confirms the registration. Its digest is then asked
    // for through the protocol to show that the account exists.
    const QString code = QRegularExpression(QStringLiteral("<code>(\\w+)</code>")).match(page).captured(1);
    QVERIFY2(code.size() >= 16, qPrintable(page));

    const QByteArray name = pct(g(u"李四"));
    QCOMPARE(fetch(net, server.baseUrl() + "id_qu_end.php?qu=" + name + "&id=" + name + "_sn&lei=cc"),
             passwordDigest(code.toLatin1()));

    // The second server opens the same library, so the first is stopped before it starts.
    net.clearConnectionCache();
    QCOMPARE(server.stop(), 0);
    TestServer closed(QStringLiteral(WENSI_SERVER), f.dir.path(), f.serverArgs + QStringList{QStringLiteral("--no-registration")});
    QVERIFY(closed.isRunning());
    QVERIFY(!fetch(net, closed.siteRoot() + "wensi_zu.php").contains("<form"));
    net.clearConnectionCache();
}

void TestServerHttp::logsEachRequestOnOneLineAndStopsOnTerm()
{
    Fixture f;
    TestServer server(QStringLiteral(WENSI_SERVER), f.dir.path(), f.serverArgs);
    QVERIFY(server.isRunning());
    QNetworkAccessManager net;
    fetch(net, server.baseUrl() + "id_qu.php?qu=zi_1&id=zi&lei=cc_biao");
    // The name holds GBK bytes, an escaped line feed and a raw line break that cuts the request
    // line short. The answer is ignored; what counts is that the log still has one line for it,
    // with the bytes CC EC written as %CC%EC.
    exchange(server.port(), "GET /wensi_user/cc_data_zi/quan/" + g(u"天") + "%0a\r\n.txt HTTP/1.1\r\nConnection: close\r\n\r\n");
    net.clearConnectionCache();
    QCOMPARE(server.stop(), 0);
    // Read after the stop, when both lines have been written.
    const QList<QByteArray> lines = server.log().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    // A reply is sent before its line is written, so the two requests' lines
    // may come in either order.
    const auto logged = [&lines](const QByteArray &part) {
        return std::any_of(lines.cbegin(), lines.cend(), [&part](const QByteArray &l) { return l.contains(part); });
    };
    QVERIFY2(logged(" 127.0.0.1 GET /wensi_user/id_qu.php?qu=zi_1&id=zi&lei=cc_biao 200 "), server.log().constData());
    // Bytes outside printable ASCII are written as %XY: one request, one line.
    QVERIFY2(logged("/cc_data_zi/quan/%CC%EC%0a"), server.log().constData());
    // The digest a reply carried never reaches the log.
    QVERIFY(!server.log().contains(passwordDigest(f.code)));
}

QTEST_GUILESS_MAIN(TestServerHttp)
#include "tst_serverhttp.moc"
