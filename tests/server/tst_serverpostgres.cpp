// Several wensibao-server instances on one PostgreSQL database and one
// shared pack folder: they answer alike, share the limits, lose no
// acknowledged account when one of them dies, and a SQLite library moves
// over with its answers unchanged.

#include "server/library.h"

#include "gbkliteral.h"
#include "testpostgres.h"
#include "testserver.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace wensi;
using namespace wensi::server;
using wensi::test::g;
using wensi::test::pct;
using wensi::test::TestServer;

namespace {

QByteArray recordTarget(const Gbk &name)
{
    return "id_qu_end.php?qu=" + pct(name.left(4)) + "&id=" + pct(name) + "_sn&lei=cc";
}

struct Fetched
{
    int status = 0;
    QByteArray body;
};

Fetched fetch(QNetworkAccessManager &net, const QByteArray &url)
{
    QNetworkReply *reply = net.get(QNetworkRequest(QUrl::fromEncoded(url)));
    if (!reply->isFinished())
        QSignalSpy(reply, &QNetworkReply::finished).wait(20000);
    Fetched f{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    delete reply;
    return f;
}

QNetworkReply *postRegistration(QNetworkAccessManager &net, const QByteArray &root, const Gbk &name)
{
    QNetworkRequest request(QUrl::fromEncoded(root + "wensi_zu.php"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    return net.post(request, "name=" + pct(name));
}

QByteArray accessCodeIn(const QByteArray &page)
{
    return QRegularExpression(QStringLiteral("<code>(\\w+)</code>")).match(decode(page)).captured(1).toLatin1();
}

} // namespace

class TestServerPostgres : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void twoInstancesAnswerAlike();
    void anInstanceKilledDuringRegistrationsLosesNoAcknowledgedAccount();
    void migrateCopiesASqliteLibrary();
    void answersAgainAfterTheDatabaseRestarts();
    void aPasswordInTheUrlIsRefused();

private:
    // Runs the server's admin verb on the shared database; returns its status.
    int verb(const QStringList &words, QByteArray *out = nullptr)
    {
        QProcess process;
        process.start(QStringLiteral(WENSI_SERVER),
                      QStringList{QStringLiteral("--library"), m_library->path(), QStringLiteral("--database"), m_postgres->url()}
                          + words);
        process.waitForFinished(60000);
        if (out)
            *out = process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        if (!err.isEmpty())
            qDebug("%s", err.constData());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    TestServer *instance(const QStringList &extra = {})
    {
        return new TestServer(QStringLiteral(WENSI_SERVER), m_library->path(),
                              QStringList{QStringLiteral("--database"), m_postgres->url()} + extra);
    }

    std::unique_ptr<test::TestPostgres> m_postgres;
    std::unique_ptr<QTemporaryDir> m_library;  // the shared pack folder
};

void TestServerPostgres::initTestCase()
{
    if (test::TestPostgres::binDir().isEmpty())
        QSKIP("PostgreSQL (initdb, pg_ctl) is not installed");
    m_postgres = std::make_unique<test::TestPostgres>();
    const QString failed = m_postgres->start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestServerPostgres::cleanupTestCase()
{
    m_postgres.reset();
}

void TestServerPostgres::init()
{
    QVERIFY(m_postgres->reset());
    m_library = std::make_unique<QTemporaryDir>();
}

void TestServerPostgres::twoInstancesAnswerAlike()
{
    std::unique_ptr<TestServer> a(instance());
    std::unique_ptr<TestServer> b(instance());
    QVERIFY(a->isRunning() && b->isRunning());
    QNetworkAccessManager net;

    // The limits are counted in the database: three registrations allowed
    // in all, whichever instance takes them. One window longer than any
    // test run (its slot starts at 0), so that no count falls into a slot
    // of its own, and a limit set before the first registration is counted.
    QCOMPARE(verb({QStringLiteral("setting"), QStringLiteral("set"), QStringLiteral("registration-window"),
                   QString::number(qint64(1) << 40)}),
             0);
    QCOMPARE(verb({QStringLiteral("setting"), QStringLiteral("set"), QStringLiteral("registration-limit"), QStringLiteral("3")}), 0);

    // Registered through one, signed in through the other.
    QNetworkReply *reply = postRegistration(net, a->siteRoot(), g(u"张三"));
    QVERIFY(QSignalSpy(reply, &QNetworkReply::finished).wait(20000));
    const QByteArray code = accessCodeIn(reply->readAll());
    delete reply;
    QVERIFY(!code.isEmpty());
    QCOMPARE(fetch(net, b->baseUrl() + recordTarget(g(u"张三"))).body, passwordDigest(code));

    // A pack published through the admin verbs, while both run, is listed
    // and served by both, byte for byte alike.
    QTemporaryDir source;
    QFile pack(source.filePath(QStringLiteral("zi001.txt")));
    QVERIFY(pack.open(QIODevice::WriteOnly));
    pack.write(QByteArray("\x81\x40packed\r\n") + g(u"天下"));
    pack.close();
    QCOMPARE(verb({QStringLiteral("publish"), QStringLiteral("field"), QStringLiteral("zi001"), pack.fileName()}), 0);
    QCOMPARE(verb({QStringLiteral("catalogue"), QStringLiteral("add"), QStringLiteral("zi"), QStringLiteral("1"),
                   QStringLiteral("zi001字段")}),
             0);
    QCOMPARE(verb({QStringLiteral("account"), QStringLiteral("grant"), QStringLiteral("张三"), QStringLiteral("zi"),
                   QStringLiteral("zi001")}),
             0);
    const QList<QByteArray> targets{"id_qu.php?qu=zi_1&id=zi&lei=cc_biao",
                                    "id_qu.php?qu=" + pct(g(u"张三")) + "_zi&id=" + pct(g(u"张三")) + "_zi&lei=cc",
                                    "cc_data_zi/quan/zi001.txt", recordTarget(g(u"张三")), recordTarget("nobody")};
    for (const QByteArray &target : targets) {
        const Fetched fromA = fetch(net, a->baseUrl() + target);
        const Fetched fromB = fetch(net, b->baseUrl() + target);
        QCOMPARE(fromA.status, fromB.status);
        QCOMPARE(fromA.body, fromB.body);
    }
    QCOMPARE(fetch(net, b->baseUrl() + targets.at(0)).body, "0001zi001" + g(u"字段"));
    QCOMPARE(fetch(net, a->baseUrl() + targets.at(1)).body, QByteArray("zi::zi001"));

    // Two more registrations allowed, one through each instance, and the
    // next refused by either.
    int refused = 0;
    for (const auto &[server, name] : {std::pair{a.get(), "one"}, std::pair{b.get(), "two"}, std::pair{a.get(), "three"}}) {
        QNetworkReply *r = postRegistration(net, server->siteRoot(), name);
        QVERIFY(QSignalSpy(r, &QNetworkReply::finished).wait(20000));
        refused += r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 429;
        delete r;
    }
    QCOMPARE(refused, 1);
    net.clearConnectionCache();
}

void TestServerPostgres::anInstanceKilledDuringRegistrationsLosesNoAcknowledgedAccount()
{
    QCOMPARE(verb({QStringLiteral("setting"), QStringLiteral("set"), QStringLiteral("registration-limit"), QStringLiteral("0")}), 0);
    QCOMPARE(verb({QStringLiteral("setting"), QStringLiteral("set"), QStringLiteral("signin-limit"), QStringLiteral("0")}), 0);
    QCOMPARE(verb({QStringLiteral("welcome"), QStringLiteral("add"), QStringLiteral("zi"), QStringLiteral("zi001")}), 0);
    std::unique_ptr<TestServer> doomed(instance());
    std::unique_ptr<TestServer> survivor(instance());
    QVERIFY(doomed->isRunning() && survivor->isRunning());

    // Registrations stream in on several connections; the instance is
    // killed once some have been acknowledged, others still in flight.
    QNetworkAccessManager net;
    QMap<QByteArray, QByteArray> acknowledged;   // name -> access code
    QList<QNetworkReply *> inFlight;
    int next = 0;
    auto sendOne = [&] {
        const QByteArray name = "author" + QByteArray::number(next++);
        QNetworkReply *reply = postRegistration(net, doomed->siteRoot(), name);
        reply->setProperty("name", name);
        inFlight.append(reply);
    };
    for (int i = 0; i < 6; ++i)
        sendOne();
    while (acknowledged.size() < 15 && !inFlight.isEmpty()) {
        QNetworkReply *reply = inFlight.takeFirst();
        if (!reply->isFinished())
            QVERIFY(QSignalSpy(reply, &QNetworkReply::finished).wait(20000));
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            const QByteArray name = reply->property("name").toByteArray();
            const QByteArray code = accessCodeIn(reply->readAll());
            acknowledged.insert(name, code);
            // Known to the other instance as soon as it is acknowledged.
            QCOMPARE(fetch(net, survivor->baseUrl() + recordTarget(name)).body, passwordDigest(code));
        }
        delete reply;
        sendOne();
    }
    doomed->kill();
    QVERIFY(survivor->isRunning());
    QCOMPARE(fetch(net, survivor->baseUrl() + "id_qu.php?qu=zi_1&id=zi&lei=cc_biao").status, 404); // answers: no catalogue
    // The replies that were still on their way are not acknowledgements,
    // but any that did come back before the kill count as ones.
    for (QNetworkReply *reply : inFlight) {
        if (!reply->isFinished())
            QSignalSpy(reply, &QNetworkReply::finished).wait(5000);
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            const QByteArray code = accessCodeIn(reply->readAll());
            if (!code.isEmpty())
                acknowledged.insert(reply->property("name").toByteArray(), code);
        }
        delete reply;
    }
    QVERIFY(acknowledged.size() >= 15);

    // The other instance answered all along and knows every one of them,
    // with the welcome pack each was given.
    for (auto it = acknowledged.begin(); it != acknowledged.end(); ++it) {
        const Fetched record = fetch(net, survivor->baseUrl() + recordTarget(it.key()));
        QCOMPARE(record.status, 200);
        QCOMPARE(record.body, passwordDigest(it.value()));
        QCOMPARE(fetch(net, survivor->baseUrl() + "id_qu.php?qu=" + it.key().left(4) + "_zi&id=" + it.key() + "_zi&lei=cc").body,
                 QByteArray("zi::zi001"));
    }
    // And it still registers.
    QNetworkReply *reply = postRegistration(net, survivor->siteRoot(), "afterwards");
    QVERIFY(QSignalSpy(reply, &QNetworkReply::finished).wait(20000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    delete reply;
    net.clearConnectionCache();
}

void TestServerPostgres::migrateCopiesASqliteLibrary()
{
    // A library on SQLite with a bit of everything.
    QTemporaryDir old;
    QByteArray code;
    const QList<Request> requests{
        {"GET", "/wensi_user/" + recordTarget(g(u"王五"))},
        {"GET", "/wensi_user/" + recordTarget("second")},
        {"GET", "/wensi_user/id_qu.php?qu=" + pct(g(u"王五")) + "_zi&id=" + pct(g(u"王五")) + "_zi&lei=cc"},
        {"GET", "/wensi_user/id_qu.php?qu=seco_xu&id=second_xu&lei=cc"},
        {"GET", "/wensi_user/id_qu.php?qu=zi_1&id=zi&lei=cc_biao"},
        {"GET", "/wensi_user/id_qu.php?qu=mo_1&id=mo&lei=cc_biao"},
        {"GET", "/wensi_user/id_qu.php?qu=tian&id=tianxia&lei=cc_shi"},
    };
    QList<Reply> before;
    {
        Library sqlite(old.path());
        QVERIFY(sqlite.open());
        QVERIFY(sqlite.addWelcomePack("zi", g(u"新手字段")).isEmpty());
        QVERIFY(sqlite.addAccount(g(u"王五"), &code).isEmpty());
        QVERIFY(sqlite.addAccount("second", nullptr).isEmpty());
        QVERIFY(sqlite.grant(g(u"王五"), "zi", "zi002").isEmpty());
        QVERIFY(sqlite.grant("second", "xu", g(u"言情")).isEmpty());
        for (int i = 1; i <= 12; ++i)
            QVERIFY(sqlite.addCatalogueLine("zi", "1", "zi" + QByteArray::number(i).rightJustified(3, '0') + g(u"字段")).isEmpty());
        QVERIFY(sqlite.addCatalogueLine("mo", "1", "mo001" + g(u"古风")).isEmpty());
        QVERIFY(sqlite.addAnnotation(g(u"天下"), g(u"四海之内")).isEmpty());
        QVERIFY(sqlite.addAnnotation(g(u"添夏"), g(u"同音")).isEmpty());
        QVERIFY(sqlite.setSetting(QStringLiteral("account-cap"), QStringLiteral("500")).isEmpty());
        for (const Request &request : requests)
            before.append(sqlite.answer(request));
    }

    QByteArray out;
    QCOMPARE(verb({QStringLiteral("migrate"), old.path()}, &out), 0);
    QVERIFY2(out.contains("copied 2 accounts"), out.constData());
    // Into a database that holds a library already, it will not copy.
    QCOMPARE(verb({QStringLiteral("migrate"), old.path()}), 1);

    Library postgres(old.path(), m_postgres->location());
    QVERIFY2(postgres.open(), qPrintable(postgres.errorText()));
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const Reply after = postgres.answer(requests.at(i));
        QCOMPARE(after.status, before.at(i).status);
        QCOMPARE(after.contentType, before.at(i).contentType);
        QCOMPARE(after.body, before.at(i).body);
    }
    QCOMPARE(postgres.store().accounts(), (QList<Gbk>{g(u"王五"), "second"}));
    QCOMPARE(postgres.store().setting(QStringLiteral("account-cap")), std::optional<QString>(QStringLiteral("500")));
    // New rows go on after the copied ones.
    QVERIFY(postgres.addCatalogueLine("zi", "1", "zi013" + g(u"字段")).isEmpty());
    QVERIFY(postgres.answer({"GET", "/wensi_user/id_qu.php?qu=zi_1&id=zi&lei=cc_biao"}).body.endsWith("\r\n0013zi013" + g(u"字段")));
    QVERIFY(postgres.addAccount("third", nullptr).isEmpty());
    QCOMPARE(postgres.store().accounts().last(), QByteArray("third"));
    QCOMPARE(postgres.store().packsOf("third", "zi"), QList<Gbk>{g(u"新手字段")});
}

void TestServerPostgres::answersAgainAfterTheDatabaseRestarts()
{
    QCOMPARE(verb({QStringLiteral("catalogue"), QStringLiteral("add"), QStringLiteral("zi"), QStringLiteral("1"),
                   QStringLiteral("zi001x")}),
             0);
    std::unique_ptr<TestServer> server(instance());
    QVERIFY(server->isRunning());
    QNetworkAccessManager net;
    const QByteArray url = server->baseUrl() + "id_qu.php?qu=zi_1&id=zi&lei=cc_biao";
    QCOMPARE(fetch(net, url).body, QByteArray("0001zi001x"));
    const QString failed = m_postgres->restart();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // Every thread of the pool holds a connection that died: each request
    // that meets one is answered on a new one. New HTTP connections, so
    // that the requests spread over the pool.
    for (int i = 0; i < 60; ++i) {
        net.clearConnectionCache();
        QCOMPARE(fetch(net, url).body, QByteArray("0001zi001x"));
    }
}

void TestServerPostgres::aPasswordInTheUrlIsRefused()
{
    QProcess process;
    process.start(QStringLiteral(WENSI_SERVER),
                  {QStringLiteral("--library"), m_library->path(), QStringLiteral("--database"),
                   QStringLiteral("postgresql://wensi:secret@127.0.0.1:%1/postgres").arg(m_postgres->port()),
                   QStringLiteral("account"), QStringLiteral("list")});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardError().contains("PGPASSWORD"));
}

QTEST_GUILESS_MAIN(TestServerPostgres)
#include "tst_serverpostgres.moc"
