/*
 * Tests the library within the test process: requests are built as values and handed to
 * Library::answer(), with no server or socket between. Each test gets an empty library from a
 * fixture, fills it through the admin calls or by placing files in the served folder, and compares
 * replies byte for byte, since the client parses them that way. Names and texts are GBK, so limits
 * and cuts count bytes and not characters. The last tests open library files of an older and a
 * newer schema.
 */
#include "server/adminverbs.h"
#include "server/library.h"
#include "server/names.h"
#include "server/packzip.h"
#include "server/schema.h"

#include "common/files.h"
#include "gbkliteral.h"
#include "testpostgres.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <zip.h>

using namespace wensi;
using namespace wensi::server;
using wensi::test::g;
using wensi::test::pct;

namespace {

// Protocol data such as digests and lists does not start with '<', so the first byte is enough to
// tell a refusal. It does not work for the registration page, which is HTML on success as well;
// there the status decides.
bool isErrorReply(const Reply &reply)
{
    return reply.body.startsWith('<');
}

struct Fixture
{
    QTemporaryDir dir;
    // Declared after dir because its initialiser uses the folder's path. In destruction the order
    // turns round: the library closes before its folder is deleted.
    Library library{dir.path(), test::freshTestDatabase()};
    Fixture() { QVERIFY2(library.open(), qPrintable(library.errorText())); }

    Reply get(const QByteArray &target) { return library.answer({"GET", target, {}}); }
    Reply post(const QByteArray &target, const QByteArray &body) { return library.answer({"POST", target, body}); }
    // Returns the new access code. On a refusal the reason is only printed and the code comes back
    // empty, so callers that depend on the account check for that.
    QByteArray addAccount(const Gbk &name)
    {
        QByteArray code;
        const QString failed = library.addAccount(name, &code);
        if (!failed.isEmpty())
            qWarning() << failed;
        return code;
    }
    QByteArray recordQuery(const Gbk &name)
    {
        // The name is cut to four bytes before it is escaped; cutting the escaped text would break
        // an escape in two. For "alpha" this asks with qu=alph and id=alpha_sn.
        return get("/wensi_user/id_qu_end.php?qu=" + pct(name.left(4)) + "&id=" + pct(name) + "_sn&lei=cc").body;
    }
    QString servedPath(const QString &relative) const { return dir.path() + QStringLiteral("/wensi_user/") + relative; }
    // Writes a file straight into the served folder, past the checks of the publish calls, so
    // tests can lay out files and folders that publishing would not make. Missing parent folders
    // are created first, because QFile does not create them.
    void put(const QString &relative, const QByteArray &content) const
    {
        QDir().mkpath(QFileInfo(servedPath(relative)).absolutePath());
        QFile file(servedPath(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

} // namespace

class TestServerLibrary : public QObject
{
    Q_OBJECT

public:
    // Deletes the PostgreSQL instance if initTestCase() made one; otherwise the pointer is null
    // and nothing happens.
    ~TestServerLibrary() override { delete test::testPostgres(); }

private slots:
    void initTestCase();
    void recordQuery_data();
    void recordQuery();
    void accessCodesAreRandomAndOnlyTheirDigestIsKept();
    void accountPackLists();
    void catalogueLinesCarryAFourByteNumber();
    void annotationsByPinyinKey();
    void servesPackFiles_data();
    void servesPackFiles();
    void refusesPathsOutOfTheLibrary_data();
    void refusesPathsOutOfTheLibrary();
    void unknownRequestsGetTheErrorPage_data();
    void unknownRequestsGetTheErrorPage();
    void names_data();
    void names();
    void registration();
    void continuationPackIndexFollowsItsFiles();
    void templateArchiveHasRawGbkNames();
    void scriptRunsVerbsLineByLine();
    void aWriteElsewhereIsSeenAtOnce();
    void limitsPerAddress_data();
    void limitsPerAddress();
    void accountCapClosesRegistration();
    void settingsAreChecked();
    void anOlderLibraryIsBroughtUpToDate();
    void aNewerLibraryIsRefused();
};

// Runs before the tests. Skipping or failing here stops the whole class, so no test runs against a
// database that did not start.
void TestServerLibrary::initTestCase()
{
    if (!test::TestPostgres::wanted())
        return;
    if (test::TestPostgres::binDir().isEmpty())
        QSKIP("PostgreSQL (initdb, pg_ctl) is not installed");
    test::testPostgres() = new test::TestPostgres;
    const QString failed = test::testPostgres()->start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

// The rows fix how a record query is read: the order of keys is free, but qu must be the first
// four bytes of the name, id must end in _sn, and lei must be exactly cc.
void TestServerLibrary::recordQuery_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("answered");

    const QByteArray zs = pct(g(u"张三丰"));
    QTest::newRow("nominal: GBK name, its first four bytes as qu")
        << g(u"张三丰") << "/wensi_user/id_qu_end.php?qu=" + pct(g(u"张三")) + "&id=" + zs + "_sn&lei=cc" << true;
    QTest::newRow("nominal: keys in another order") << g(u"张三丰")
        << "/wensi_user/id_qu_end.php?lei=cc&id=" + zs + "_sn&qu=" + pct(g(u"张三")) << true;
    QTest::newRow("nominal: a name shorter than four bytes is its own qu") << QByteArray("ab")
        << QByteArray("/wensi_user/id_qu_end.php?qu=ab&id=ab_sn&lei=cc") << true;
    // The id is a_b_c_sn, so the field has to be split off at the last underscore. A split at the
    // first would look for an account named "a".
    QTest::newRow("nominal: an underscore inside the name") << QByteArray("a_b_c")
        << QByteArray("/wensi_user/id_qu_end.php?qu=a_b_&id=a_b_c_sn&lei=cc") << true;
    // The client may send GBK bytes as they are, so the target is accepted with or without
    // escapes.
    QTest::newRow("nominal: raw GBK bytes, not percent-encoded") << g(u"张三丰")
        << "/wensi_user/id_qu_end.php?qu=" + g(u"张三") + "&id=" + g(u"张三丰") + "_sn&lei=cc" << true;
    QTest::newRow("error: qu does not match the name") << g(u"张三丰")
        << "/wensi_user/id_qu_end.php?qu=" + pct(g(u"李四")) + "&id=" + zs + "_sn&lei=cc" << false;
    QTest::newRow("error: a field other than sn") << g(u"张三丰")
        << "/wensi_user/id_qu_end.php?qu=" + pct(g(u"张三")) + "&id=" + zs + "_name&lei=cc" << false;
    QTest::newRow("error: another product") << g(u"张三丰")
        << "/wensi_user/id_qu_end.php?qu=" + pct(g(u"张三")) + "&id=" + zs + "_sn&lei=cc_biao" << false;
    QTest::newRow("error: no lei") << g(u"张三丰")
        << "/wensi_user/id_qu_end.php?qu=" + pct(g(u"张三")) + "&id=" + zs + "_sn" << false;
    // The name asked for is the beginning of the existing one and fits its qu. It must still be
    // refused: an account is found by its full name and not by the prefix.
    QTest::newRow("error: unknown account") << g(u"张三丰")
        << "/wensi_user/id_qu_end.php?qu=" + pct(g(u"张三")) + "&id=" + pct(g(u"张三")) + "_sn&lei=cc" << false;
    QTest::newRow("error: no field at all") << g(u"张三丰")
        << "/wensi_user/id_qu_end.php?qu=" + pct(g(u"张三")) + "&id=" + zs + "&lei=cc" << false;
}

void TestServerLibrary::recordQuery()
{
    QFETCH(QByteArray, account);
    QFETCH(QByteArray, target);
    QFETCH(bool, answered);
    Fixture f;
    const QByteArray code = f.addAccount(account);
    QVERIFY(!code.isEmpty());
    const Reply reply = f.get(target);
    if (answered) {
        QCOMPARE(reply.body, passwordDigest(code));
        // The client compares with its own lowercase digest, byte for byte.
        QCOMPARE(reply.body, QCryptographicHash::hash(code, QCryptographicHash::Md5).toHex());
    } else {
        // The row's account does exist, so the refusal comes from the form of the request or from
        // the other name it asks for.
        QVERIFY2(isErrorReply(reply), reply.body.constData());
    }
}

void TestServerLibrary::accessCodesAreRandomAndOnlyTheirDigestIsKept()
{
    Fixture f;
    const QByteArray first = f.addAccount("alpha");
    const QByteArray second = f.addAccount("beta");
    // Sixteen characters is the least the test accepts. Two accounts made one after the other must
    // also differ, so a code cannot be a constant.
    QVERIFY(first.size() >= 16);
    QVERIFY(first != second);
    // The code itself is stored nowhere: not in the database or its log.
    for (const QString &file : QDir(f.dir.path()).entryList({u"library.sqlite*"_qs}, QDir::Files)) {
        // The raw bytes of the database file and of files whose names continue it, such as a
        // write-ahead log, are searched, as a code could linger there after the table no longer
        // shows it.
        const auto content = readFile(f.dir.filePath(file));
        QVERIFY(content);
        QVERIFY(!content->contains(first));
    }

    // A second account of the same name is refused and leaves the first alone.
    QByteArray again;
    // Admin calls return an error text, empty for success. A refused call leaves the code argument
    // untouched, which the next line relies on.
    QVERIFY(!f.library.addAccount("alpha", &again).isEmpty());
    QVERIFY(again.isEmpty());
    QCOMPARE(f.recordQuery("alpha"), passwordDigest(first));

    // A reset gives a new code; the old one no longer matches.
    QByteArray fresh;
    QVERIFY(f.library.resetAccount("alpha", &fresh).isEmpty());
    QVERIFY(fresh != first);
    QCOMPARE(f.recordQuery("alpha"), passwordDigest(fresh));
    // A reset does not create an account: an unknown name is an error.
    QVERIFY(!f.library.resetAccount("nobody", &fresh).isEmpty());

    // A removed account answers nothing, and a new one of its name starts
    // without the old one's packs.
    QVERIFY(f.library.grant("alpha", "zi", "zi001").isEmpty());
    // removeAccount() reports whether there was anything to remove, so the second call on the same
    // name gives false.
    QVERIFY(f.library.store().removeAccount("alpha"));
    QVERIFY(!f.library.store().removeAccount("alpha"));
    QVERIFY(f.recordQuery("alpha").startsWith('<'));
    f.addAccount("alpha");
    // The account was granted zi001 before its removal. If the removal left its pack rows behind,
    // the new account of the same name would inherit them. No welcome packs are set in this
    // library, so the list must be empty.
    QVERIFY(f.library.store().packsOf("alpha", "zi").isEmpty());
}

void TestServerLibrary::accountPackLists()
{
    Fixture f;
    // Set before the accounts are made, since it belongs to what a new account starts with. The
    // client sees it ahead of the later grants.
    QVERIFY(f.library.addWelcomePack("zi", g(u"新手字段")).isEmpty());
    const Gbk name = g(u"王五");
    f.addAccount(name);
    f.addAccount("other");
    // Granted in the order 002, 001 on purpose: the reply must keep this order and not sort by
    // name.
    QVERIFY(f.library.grant(name, "zi", "zi002").isEmpty());
    QVERIFY(f.library.grant(name, "zi", "zi001").isEmpty());
    QVERIFY(f.library.grant(name, "xu", g(u"言情续写")).isEmpty());
    QVERIFY(f.library.grant("other", "hu", "hu001").isEmpty());
    QVERIFY(!f.library.grant(name, "zi", "zi001").isEmpty()); // twice
    QVERIFY(!f.library.grant(name, "fa", "fa001").isEmpty()); // samples are never held
    QVERIFY(!f.library.grant("nobody", "zi", "zi001").isEmpty());

    // Builds a list query, in which both qu and id end in the pack type. For the account "other"
    // and type hu it gives qu=othe_hu and id=other_hu. An empty account gives just _hu for both,
    // as a client that is signed out would send.
    auto list = [&](const Gbk &account, const QByteArray &t) {
        return f.get("/wensi_user/id_qu.php?qu=" + pct(account.left(4)) + '_' + t + "&id=" + pct(account) + '_' + t
                     + "&lei=cc");
    };
    // Welcome packs first, then the grants in the order given; the client
    // takes the second "::" field of each line.
    QCOMPARE(list(name, "zi").body, "zi::" + g(u"新手字段") + "\r\nzi::zi002\r\nzi::zi001");
    QCOMPARE(list(name, "xu").body, "xu::" + g(u"言情续写"));
    // An empty list is answered with the error page and not with an empty body.
    QVERIFY(isErrorReply(list(name, "hu")));  // holds none: the client says so
    QVERIFY(isErrorReply(list(name, "mo")));
    QCOMPARE(list("other", "hu").body, QByteArray("hu::hu001"));
    QVERIFY(isErrorReply(list("", "zi")));    // signed out: empty name

    // Takes away the one pack and keeps the order of the rest.
    QVERIFY(f.library.revoke(name, "zi", "zi002").isEmpty());
    QCOMPARE(list(name, "zi").body, "zi::" + g(u"新手字段") + "\r\nzi::zi001");

    // qu must be the name's first four bytes and the type of id.
    QVERIFY(isErrorReply(f.get("/wensi_user/id_qu.php?qu=" + pct(name) + "_xu&id=" + pct(name) + "_zi&lei=cc")));
    // Here qu and id agree, but zz is no pack type, so agreement alone is not enough.
    QVERIFY(isErrorReply(f.get("/wensi_user/id_qu.php?qu=" + pct(name) + "_zz&id=" + pct(name) + "_zz&lei=cc")));
}

void TestServerLibrary::catalogueLinesCarryAFourByteNumber()
{
    Fixture f;
    // Builds codes of five bytes: 7 is padded to 007 and becomes zi007. Twenty-five entries carry
    // the line number into two digits, which must still be padded to four.
    for (int i = 1; i <= 25; ++i)
        QVERIFY(f.library.addCatalogueLine("zi", "1", "zi" + QByteArray::number(i).rightJustified(3, '0') + g(u"字段包")).isEmpty());
    QVERIFY(f.library.addCatalogueLine("zi", "2", "zi100" + g(u"第二辑")).isEmpty());
    QVERIFY(f.library.addCatalogueLine("fa", "1", "fa001" + g(u"范例")).isEmpty());

    // Splitting at the line feed leaves the carriage return on the lines, except on the last,
    // which has no line break after it. That is why the first is compared with a '\r' and the last
    // without.
    const QList<QByteArray> lines = f.get("/wensi_user/id_qu.php?qu=zi_1&id=zi&lei=cc_biao").body.split('\n');
    QCOMPARE(lines.size(), 25);
    QCOMPARE(lines.first(), "0001zi001" + g(u"字段包") + '\r');
    QCOMPARE(lines.last(), "0025zi025" + g(u"字段包"));
    // Numbers count within a series, so the first entry of series 2 is 0001 again.
    QCOMPARE(f.get("/wensi_user/id_qu.php?qu=zi_2&id=zi&lei=cc_biao").body, "0001zi100" + g(u"第二辑"));
    QCOMPARE(f.get("/wensi_user/id_qu.php?qu=fa_1&id=fa&lei=cc_biao").body, "0001fa001" + g(u"范例"));
    QVERIFY(isErrorReply(f.get("/wensi_user/id_qu.php?qu=zi_3&id=zi&lei=cc_biao")));  // empty series
    QVERIFY(isErrorReply(f.get("/wensi_user/id_qu.php?qu=hu_1&id=hu&lei=cc_biao")));  // empty type
    // The type appears both in qu and in id, and the two have to agree.
    QVERIFY(isErrorReply(f.get("/wensi_user/id_qu.php?qu=zi_1&id=hu&lei=cc_biao")));  // mixed up
    QVERIFY(isErrorReply(f.get("/wensi_user/id_qu.php?qu=zi1&id=zi&lei=cc_biao")));   // no "_"

    // A template entry names a folder on the client: it must be a pack name.
    QVERIFY(!f.library.addCatalogueLine("mo", "1", "mo001/../x").isEmpty());
    // As a folder name on the client this would lead out of the template folder.
    QVERIFY(!f.library.addCatalogueLine("mo", "1", "..").isEmpty());
    QVERIFY(f.library.addCatalogueLine("mo", "1", "mo001" + g(u"古风言情")).isEmpty());
    // Entries hold no line break and begin with a five-byte code.
    QVERIFY(!f.library.addCatalogueLine("zi", "1", "zi026a\r\n0001zi999").isEmpty());
    // Four Chinese characters are eight bytes, and no code stands in front. A reader taking the
    // first five bytes as the code would cut the third character in half.
    QVERIFY(!f.library.addCatalogueLine("zi", "1", g(u"字段包一")).isEmpty());
}

void TestServerLibrary::annotationsByPinyinKey()
{
    Fixture f;
    // The caller gives the caption and not its key: the library derives the pinyin key itself,
    // which is tianxia for this word and for the third one as well.
    QVERIFY(f.library.addAnnotation(g(u"天下"), g(u"四海之内")).isEmpty());
    QVERIFY(f.library.addAnnotation(g(u"天下"), g(u"又一说")).isEmpty());
    QVERIFY(f.library.addAnnotation(g(u"添夏"), g(u"同音的另一个词")).isEmpty());
    // Its key also begins with tian, the qu of the query below. It must not appear in the reply,
    // which shows that the whole id selects and not the first syllable.
    QVERIFY(f.library.addAnnotation(g(u"天空"), g(u"不同的键")).isEmpty());
    // Replies are lines with fields parted by "::". A line break or a "::" inside an annotation
    // would be read as a new line or field, so both are refused when the text is added.
    QVERIFY(!f.library.addAnnotation(g(u"天下"), g(u"两行\r\n注释")).isEmpty());
    QVERIFY(!f.library.addAnnotation(g(u"天下"), g(u"含有::分隔")).isEmpty());

    // Every caption of the key comes back; the client keeps those that
    // contain its caption.
    QCOMPARE(f.get("/wensi_user/id_qu.php?qu=tian&id=tianxia&lei=cc_shi").body,
             "tianxia::" + g(u"天下::四海之内") + "\r\ntianxia::" + g(u"天下::又一说") + "\r\ntianxia::"
                 + g(u"添夏::同音的另一个词"));
    QVERIFY(isErrorReply(f.get("/wensi_user/id_qu.php?qu=tian&id=tiandi&lei=cc_shi")));
    // The annotations exist, but qu is not the first syllable of the id, and such a query is
    // refused.
    QVERIFY(isErrorReply(f.get("/wensi_user/id_qu.php?qu=xia&id=tianxia&lei=cc_shi")));
}

// File names on disk are Unicode and names in a target are GBK, so the rows with Chinese names
// also test the conversion between the two. The content type follows the kind of pack.
void TestServerLibrary::servesPackFiles_data()
{
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("contentType");

    QTest::newRow("field pack") << u"cc_data_zi/quan/zi001.txt"_qs << QByteArray("/wensi_user/cc_data_zi/quan/zi001.txt")
                                << QByteArray("text/plain; charset=GBK");
    QTest::newRow("swap pack with a Chinese name") << u"cc_data_hu/quan/对换一.txt"_qs
                                                   << "/wensi_user/cc_data_hu/quan/" + pct(g(u"对换一")) + ".txt"
                                                   << QByteArray("text/plain; charset=GBK");
    QTest::newRow("continuation index") << u"cc_data_xu/quan/言情/-.txt"_qs
                                        << "/wensi_user/cc_data_xu/quan/" + pct(g(u"言情")) + "/-.txt"
                                        << QByteArray("text/plain; charset=GBK");
    QTest::newRow("continuation file") << u"cc_data_xu/quan/xu001/ta.txt"_qs
                                       << QByteArray("/wensi_user/cc_data_xu/quan/xu001/ta.txt")
                                       << QByteArray("text/plain; charset=GBK");
    QTest::newRow("template archive") << u"cc_data_mo/mo001.zip"_qs << QByteArray("/wensi_user/cc_data_mo/mo001.zip")
                                      << QByteArray("application/zip");
    // Links as such are allowed. What matters is where they lead, as the rows with links in
    // refusesPathsOutOfTheLibrary_data() show from the other side.
    QTest::newRow("a link that stays inside the library") << u"cc_data_zi/quan/real.txt"_qs
                                                           << QByteArray("/wensi_user/cc_data_zi/quan/alias.txt")
                                                           << QByteArray("text/plain; charset=GBK");
}

void TestServerLibrary::servesPackFiles()
{
    QFETCH(QString, onDisk);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, contentType);
    Fixture f;
    // Holds a zip signature, GBK text, a CR LF and a character whose second byte is a backslash.
    // Any conversion of line ends or characters on the way would change it. The library does not
    // look at the content here, so the same bytes serve for texts and archives.
    const QByteArray content = QByteArray("PK\x03\x04 ") + g(u"天下无双") + "\r\n\x81\x5c";
    f.put(onDisk, content);
    // Made for the alias row, where real.txt has just been written. In other rows the link points
    // nowhere or is not made at all, which does no harm, so the result is not checked.
    QFile::link(f.servedPath(u"cc_data_zi/quan/real.txt"_qs), f.servedPath(u"cc_data_zi/quan/alias.txt"_qs));
    const Reply reply = f.get(target);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, content);
    QCOMPARE(reply.contentType, contentType);
}

// Each target tries to reach something other than a regular file in its proper place, by its path,
// its encoding or a link. The test function lays out the files and links these rows name.
void TestServerLibrary::refusesPathsOutOfTheLibrary_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("the database beside the served folder") << QByteArray("/library.sqlite");
    QTest::newRow("dot-dot up to the database") << QByteArray("/wensi_user/../library.sqlite");
    // The name is decoded before it is judged: %2e%2e is "..", which would make the folder above
    // quan the pack.
    QTest::newRow("encoded dot-dot as a pack name") << QByteArray("/wensi_user/cc_data_xu/quan/%2e%2e/-.txt");
    QTest::newRow("encoded slash inside a name") << QByteArray("/wensi_user/cc_data_zi/quan/..%2f..%2flibrary.sqlite.txt");
    QTest::newRow("backslash inside a name") << QByteArray("/wensi_user/cc_data_zi/quan/..%5c..%5cx.txt");
    // In GBK this character is the bytes 81 5C. The second is a backslash, which some systems take
    // as a path separator, so the name is refused although it is a proper character.
    QTest::newRow("a character whose second byte is a backslash") << "/wensi_user/cc_data_zi/quan/" + pct(g(u"乗")) + ".txt";
    QTest::newRow("a file deeper than a pack file") << QByteArray("/wensi_user/cc_data_zi/quan/a/b.txt");
    QTest::newRow("a continuation file that is no pinyin") << QByteArray("/wensi_user/cc_data_xu/quan/xu001/Ta.txt");
    QTest::newRow("a link to a file outside") << QByteArray("/wensi_user/cc_data_zi/quan/outside.txt");
    QTest::newRow("a link to a folder outside") << QByteArray("/wensi_user/cc_data_xu/quan/escape/ta.txt");
    QTest::newRow("a folder where the file should be") << QByteArray("/wensi_user/cc_data_zi/quan/folder.txt");
    QTest::newRow("a missing file") << QByteArray("/wensi_user/cc_data_zi/quan/zi999.txt");
    QTest::newRow("a hidden name") << QByteArray("/wensi_user/cc_data_mo/.mo001.zip");
    QTest::newRow("a stray byte") << QByteArray("/wensi_user/cc_data_zi/quan/%FF.txt");
    // A C string ends at the NUL, so a system call given this name could open zi001, while the
    // check before it saw a longer name.
    QTest::newRow("a NUL byte") << QByteArray("/wensi_user/cc_data_zi/quan/zi001%00.txt");
}

void TestServerLibrary::refusesPathsOutOfTheLibrary()
{
    QFETCH(QByteArray, target);
    Fixture f;
    // A second temporary folder, so the links really leave the library. It lives to the end of the
    // test, and the links therefore have a target when the request is answered.
    QTemporaryDir outside;
    QFile secret(outside.filePath(u"secret.txt"_qs));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    f.put(u"cc_data_zi/quan/zi001.txt"_qs, "zi001");
    // The path makes folder.txt a directory, because put() creates the parents of x.
    f.put(u"cc_data_zi/quan/folder.txt/x"_qs, "x");
    // No row's file lies in this folder, and QFile::link() does not create parent folders, so it
    // has to be made before the link to the outside folder is placed in it.
    QDir().mkpath(f.servedPath(u"cc_data_xu/quan"_qs));
    QVERIFY(QFile::link(secret.fileName(), f.servedPath(u"cc_data_zi/quan/outside.txt"_qs)));
    QFile::copy(secret.fileName(), outside.filePath(u"ta.txt"_qs));
    QVERIFY(QFile::link(outside.path(), f.servedPath(u"cc_data_xu/quan/escape"_qs)));

    const Reply reply = f.get(target);
    QVERIFY2(isErrorReply(reply), reply.body.constData());
    // Checked apart from the first byte, so that an error page quoting the file would fail too.
    QVERIFY(!reply.body.contains("secret"));
    QVERIFY(reply.status >= 400);
}

void TestServerLibrary::unknownRequestsGetTheErrorPage_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("the site root") << QByteArray("GET") << QByteArray("/");
    QTest::newRow("an unknown script") << QByteArray("GET") << QByteArray("/wensi_user/id_xie.php?qu=a&id=b&lei=cc");
    QTest::newRow("the protocol's script outside its folder") << QByteArray("GET") << QByteArray("/id_qu.php?qu=zi_1&id=zi&lei=cc_biao");
    QTest::newRow("a list query of an unknown product") << QByteArray("GET") << QByteArray("/wensi_user/id_qu.php?qu=zi_1&id=zi&lei=xx");
    QTest::newRow("a list query without keys") << QByteArray("GET") << QByteArray("/wensi_user/id_qu.php");
    QTest::newRow("a post to the protocol") << QByteArray("POST") << QByteArray("/wensi_user/id_qu.php?qu=zi_1&id=zi&lei=cc_biao");
    QTest::newRow("a put") << QByteArray("PUT") << QByteArray("/wensi_user/cc_data_zi/quan/zi001.txt");
    QTest::newRow("an empty target") << QByteArray("GET") << QByteArray("");
}

void TestServerLibrary::unknownRequestsGetTheErrorPage()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    Fixture f;
    // The entry and the file exist, so a request such as the PUT of zi001.txt fails for its method
    // or its form and not because there is nothing to serve.
    f.library.addCatalogueLine("zi", "1", "zi001x");
    f.put(u"cc_data_zi/quan/zi001.txt"_qs, "zi001");
    const Reply reply = f.library.answer({method, target, {}});
    QVERIFY2(isErrorReply(reply), reply.body.constData());
    QVERIFY(reply.status >= 400);
}

// Account names and pack names share their character rules and differ in length: 33 bytes is too
// long for an account but fine for a pack, and 65 bytes is too long for both.
void TestServerLibrary::names_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("account");
    QTest::addColumn<bool>("pack");

    QTest::newRow("Chinese") << g(u"天下无双") << true << true;
    QTest::newRow("letters, digits, _ - .") << QByteArray("Ab_1-2.x") << true << true;
    QTest::newRow("empty") << QByteArray() << false << false;
    QTest::newRow("dot-dot") << QByteArray("..") << false << false;
    QTest::newRow("leading dot") << QByteArray(".x") << false << false;
    QTest::newRow("slash") << QByteArray("a/b") << false << false;
    QTest::newRow("second byte is a backslash") << g(u"乗") << false << false;
    // These bytes would be odd as single characters, but here each is the second half of a
    // double-byte character. The check has to walk through the name by characters; a search byte
    // by byte would refuse ordinary Chinese names.
    QTest::newRow("second byte is @ [ |") << QByteArray("\x81\x40\x81\x5b\x81\x7c") << true << true;
    // A name with & or = would break up the query it is later sent in.
    QTest::newRow("query separators") << QByteArray("a&b=c") << false << false;
    QTest::newRow("a blank") << QByteArray("a b") << false << false;
    QTest::newRow("a colon") << QByteArray("a:b") << false << false;
    QTest::newRow("a stray byte") << QByteArray("a\xff") << false << false;
    QTest::newRow("a control character") << QByteArray("a\tb") << false << false;
    QTest::newRow("33 bytes") << QByteArray(33, 'a') << false << true;
    QTest::newRow("65 bytes") << QByteArray(65, 'a') << false << false;
}

void TestServerLibrary::names()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, account);
    QFETCH(bool, pack);
    QCOMPARE(isAccountName(name), account);
    QCOMPARE(isPackName(name), pack);
}

void TestServerLibrary::registration()
{
    Fixture f;
    const Reply form = f.get("/wensi_zu.php");
    QCOMPARE(form.status, 200);
    // The form starts with '<' just as the error page does, so status 200 and the form tag are
    // what tell them apart.
    QVERIFY(form.body.startsWith("<"));
    QVERIFY(form.body.contains("<form"));

    // The form posts GBK, percent-encoded, with "+" for blanks.
    const Reply done = f.post("/wensi_zu.php", "name=" + pct(g(u"赵六")));
    QCOMPARE(done.status, 200);
    // The page is GBK and is decoded before the search. Without a match the code is empty and the
    // length check below fails.
    const auto code = QRegularExpression(QStringLiteral("<code>([a-z0-9]+)</code>")).match(decode(done.body)).captured(1);
    QVERIFY(code.size() >= 16);
    QCOMPARE(f.recordQuery(g(u"赵六")), passwordDigest(code.toLatin1()));

    const Reply taken = f.post("/wensi_zu.php", "name=" + pct(g(u"赵六")));
    QCOMPARE(taken.status, 409);
    QVERIFY(!taken.body.contains("<code>"));
    // A refused registration must not have changed the code of the account that holds the name.
    QCOMPARE(f.recordQuery(g(u"赵六")), passwordDigest(code.toLatin1()));

    // The plus sign stands for a blank in form data, so the name arrives as "a b" and is refused
    // for the blank. Taken as a plain plus, it would be another case.
    const Reply bad = f.post("/wensi_zu.php", "name=a+b");
    QCOMPARE(bad.status, 400);
    QVERIFY(f.library.store().accounts() == QList<Gbk>{g(u"赵六")});

    // A field that would inject markup is no name.
    QCOMPARE(f.post("/wensi_zu.php", "name=%3Cb%3E").status, 400);

    f.library.setRegistrationOpen(false);
    QVERIFY(isErrorReply(f.get("/wensi_zu.php")));
    // With registration closed the form's address no longer accepts a post. The name itself is a
    // valid one, so the 405 comes from the switch alone.
    QCOMPARE(f.post("/wensi_zu.php", "name=other").status, 405);
    QCOMPARE(f.library.store().accounts().size(), 1);
}

void TestServerLibrary::continuationPackIndexFollowsItsFiles()
{
    Fixture f;
    // The files are given as ta, ni, wo, while the index lists them as ni, ta, wo: it comes out
    // sorted and not in the order of the call.
    QVERIFY(f.library.publishContinuation(g(u"言情"), {{"ta", "ta::a"}, {"ni", "ni::b"}, {"wo", "wo::c"}}).isEmpty());
    const QByteArray folder = "/wensi_user/cc_data_xu/quan/" + pct(g(u"言情")) + '/';
    QCOMPARE(f.get(folder + "-.txt").body, QByteArray("ni\r\nta\r\nwo"));
    QCOMPARE(f.get(folder + "ta.txt").body, QByteArray("ta::a"));

    // A new version drops what it no longer holds.
    QVERIFY(f.library.publishContinuation(g(u"言情"), {{"ta", "ta::new"}}).isEmpty());
    QCOMPARE(f.get(folder + "-.txt").body, QByteArray("ta"));
    QCOMPARE(f.get(folder + "ta.txt").body, QByteArray("ta::new"));
    // The file of the first version must be gone from the folder as well as from the index, or
    // clients could still fetch it by name.
    QVERIFY(isErrorReply(f.get(folder + "ni.txt")));

    // File names become part of a path, so they are checked like the pack name in the next line. A
    // pack without files is refused too.
    QVERIFY(!f.library.publishContinuation(g(u"言情"), {{"../x", "x"}}).isEmpty());
    QVERIFY(!f.library.publishContinuation("..", {{"ta", "x"}}).isEmpty());
    QVERIFY(!f.library.publishContinuation("x", {}).isEmpty());
    QVERIFY(!QFileInfo::exists(f.dir.path() + QStringLiteral("/wensi_user/cc_data_xu/x.txt")));
}

void TestServerLibrary::templateArchiveHasRawGbkNames()
{
    QTemporaryDir source;
    // One file goes into a subfolder, to show that folders are walked and that entry names carry
    // the path with a forward slash.
    QDir(source.path()).mkpath(u"and"_qs);
    auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(source.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write(u"古风开篇.txt"_qs, QStringLiteral("&人名-&推开门。").toUtf8());
    write(u"and/人名.m"_qs, QStringLiteral("[s]\ns=1\n1=张三\n").toUtf8());
    // The length is given because these bytes are data and not text. They are not valid UTF-8, so
    // a conversion meant for the text files would damage them.
    write(u"pic.jpg"_qs, QByteArray("\xff\xd8\xff\xe0", 4));

    QString error;
    // The texts above were written as UTF-8 and must come out as GBK, in their content and in
    // their entry names. On failure the result is empty and the reason is in error.
    const auto archive = zipFolder(source.path(), true, &error);
    QVERIFY2(archive, qPrintable(error));

    QTemporaryDir out;
    const QString path = out.filePath(u"a.zip"_qs);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(*archive);
    file.close();
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    QVERIFY(zip);
    QMap<QByteArray, QByteArray> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        // Asks libzip for the names as the bytes in the archive. By default it would guess the
        // encoding and hand back UTF-8, and the test could not see whether GBK was stored.
        zip_stat_index(zip, zip_uint64_t(i), ZIP_FL_ENC_RAW, &stat);
        // stat.size is the size after unpacking, so a single read fills the buffer.
        QByteArray content(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t *entry = zip_fopen_index(zip, zip_uint64_t(i), 0);
        zip_fread(entry, content.data(), stat.size);
        zip_fclose(entry);
        // Building a QByteArray from stat.name copies the name. The copy is needed because libzip
        // owns the string and it is gone after zip_close().
        entries.insert(QByteArray(stat.name), content);
    }
    zip_close(zip);
    // The map sorts by byte value, which puts the Chinese name last: its first byte lies above the
    // ASCII letters.
    QCOMPARE(entries.keys(), (QList<QByteArray>{"and/" + g(u"人名") + ".m", "pic.jpg", g(u"古风开篇") + ".txt"}));
    QCOMPARE(entries.value(g(u"古风开篇") + ".txt"), g(u"&人名-&推开门。"));
    QCOMPARE(entries.value("and/" + g(u"人名") + ".m"), g(u"[s]\ns=1\n1=张三\n"));
    QCOMPARE(entries.value("pic.jpg"), QByteArray("\xff\xd8\xff\xe0", 4)); // no text: bytes as they are

    Fixture f;
    QVERIFY(f.library.publishTemplate("mo001", *archive).isEmpty());
    QCOMPARE(f.get("/wensi_user/cc_data_mo/mo001.zip").body, *archive);
    // Content that is no zip archive is refused when it is published, so a client does not get it
    // as a template.
    QVERIFY(!f.library.publishTemplate("mo002", "<html>").isEmpty());
}

void TestServerLibrary::scriptRunsVerbsLineByLine()
{
    Fixture f;
    QTemporaryDir scripts;
    // The folder lies beside the script, and the script names it by the relative path xu/言情.
    // Relative paths in a script are thus taken from the script's own folder and not from the
    // directory handed to runAdminVerb().
    QDir(scripts.path()).mkpath(u"xu/言情"_qs);
    QFile ta(scripts.filePath(u"xu/言情/ta.txt"_qs));
    QVERIFY(ta.open(QIODevice::WriteOnly));
    ta.write(QStringLiteral("ta::他笑了。\r\n").toUtf8());
    ta.close();
    QFile script(scripts.filePath(u"demo.txt"_qs));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("# demo\n"
                                "catalogue add xu 1 \"xu001 言情 续写\"\n"
                                "publish continuation 言情 xu/言情 --utf8\n"
                                "\n"
                                "welcome add xu 言情\n"
                                "annotation add 天下 四海之内\n"
                                "catalogue add zi 1 bad\n"
                                "annotation add 不会 执行\n")
                     .toUtf8());
    script.close();

    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // Returns 1 for a verb that was understood but failed. The last line of the test expects 2,
    // the value for a verb that does not exist.
    QCOMPARE(runAdminVerb(f.library, {u"script"_qs, script.fileName()}, out, err, QDir::current()), 1);
    err.flush();
    QVERIFY2(errText.contains(u"demo.txt:7"_qs), qPrintable(errText));
    // The lines before the failing one keep their effect. A script is not one transaction, so
    // stopping halfway leaves a partly filled library.
    QCOMPARE(f.library.store().catalogue("xu", "1"), QList<Gbk>{g(u"xu001 言情 续写")});
    QCOMPARE(f.get("/wensi_user/cc_data_xu/quan/" + pct(g(u"言情")) + "/ta.txt").body, g(u"ta::他笑了。\r\n"));
    QCOMPARE(f.library.store().welcomePacks().size(), 1);
    QCOMPARE(f.library.store().annotations("bu", "buhui").size(), 0); // after the failing line: not run

    // Quotes group words and may be empty. The two blanks between words add no empty word, d""e
    // joins into "de", and "" standing alone gives an empty word.
    QCOMPARE(scriptWords(u"a \"b c\"  d\"\"e \"\""_qs), (QStringList{u"a"_qs, u"b c"_qs, u"de"_qs, QString()}));
    QCOMPARE(runAdminVerb(f.library, {u"account"_qs, u"frobnicate"_qs}, out, err, QDir::current()), 2);
}

// The server's statements are prepared once and kept; none may keep an old
// view of the database once an admin verb (another connection) wrote.
void TestServerLibrary::aWriteElsewhereIsSeenAtOnce()
{
    Fixture f;
    const QByteArray code = f.addAccount("reader");
    QVERIFY(f.library.addCatalogueLine("zi", "1", "zi001a").isEmpty());
    QVERIFY(f.library.addCatalogueLine("zi", "1", "zi002b").isEmpty());
    const QByteArray catalogue = "/wensi_user/id_qu.php?qu=zi_1&id=zi&lei=cc_biao";
    // This first read makes the library prepare and run its statement. Without it the later read
    // could succeed merely because the statement was new.
    QCOMPARE(f.get(catalogue).body, QByteArray("0001zi001a\r\n0002zi002b"));
    QCOMPARE(f.recordQuery("reader"), passwordDigest(code));

    // A second Library on the same folder and database plays the admin program running beside the
    // server. It has a connection of its own.
    Library admin(f.dir.path(), f.library.store().location());
    QVERIFY(admin.open());
    QVERIFY(admin.addCatalogueLine("zi", "1", "zi003c").isEmpty());
    QByteArray fresh;
    QVERIFY(admin.resetAccount("reader", &fresh).isEmpty());
    // The record query above already counts for the current window. With a limit of 1 the next one
    // is the second and must be refused, which shows that the new setting and the count both take
    // effect at once.
    QVERIFY(admin.setSetting(u"signin-limit"_qs, u"1"_qs).isEmpty());

    QCOMPARE(f.get(catalogue).body, QByteArray("0001zi001a\r\n0002zi002b\r\n0003zi003c"));
    QCOMPARE(f.recordQuery("reader"), QByteArray("<!DOCTYPE html>\r\n<html><head><title>429 Too Many Requests</title></head>"
                                                 "<body><h1>429 Too Many Requests</h1></body></html>\r\n"));
    // A limit of 0 means no limit, so the same query is answered again, now with the digest of the
    // new code.
    QVERIFY(admin.setSetting(u"signin-limit"_qs, u"0"_qs).isEmpty());
    QCOMPARE(f.recordQuery("reader"), passwordDigest(fresh));
}

void TestServerLibrary::limitsPerAddress_data()
{
    // The kind is also the first part of the setting names: the test appends -limit and -window to
    // it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("proxies");       // trusted-proxies
    QTest::addColumn<QByteArray>("peer");
    QTest::addColumn<QList<QByteArray>>("clients"); // X-Real-IP of each request after the first two
    QTest::addColumn<QList<int>>("statuses");

    // No forwarded address at all, as from a client that connects directly. The peer's address is
    // what gets counted.
    const QList<QByteArray> same{"", ""};
    QTest::newRow("registration: the third from one address") << u"registration"_qs << QString() << QByteArray("10.0.0.1")
                                                              << same << QList<int>{429, 429};
    QTest::newRow("sign-in: the third from one address") << u"signin"_qs << QString() << QByteArray("10.0.0.1") << same
                                                         << QList<int>{429, 429};
    QTest::newRow("a trusted proxy: counted per client") << u"signin"_qs << u"10.0.0.9"_qs << QByteArray("10.0.0.9")
                                                         << QList<QByteArray>{"192.0.2.7", "192.0.2.1"}
                                                         << QList<int>{200, 429};
    QTest::newRow("an untrusted peer's word on the client is ignored")
        << u"registration"_qs << u"10.0.0.9"_qs << QByteArray("10.0.0.1") << QList<QByteArray>{"192.0.2.7", "192.0.2.8"}
        << QList<int>{429, 429};
}

void TestServerLibrary::limitsPerAddress()
{
    QFETCH(QString, kind);
    QFETCH(QString, proxies);
    QFETCH(QByteArray, peer);
    QFETCH(QList<QByteArray>, clients);
    QFETCH(QList<int>, statuses);
    Fixture f;
    // A clock in seconds that moves only when the test moves it. The lambda reads the variable by
    // reference, so adding 60 later is enough to leave the window, without waiting.
    qint64 now = 1'000'000;
    f.library.setClock([&now] { return now; });
    QVERIFY(f.library.setSetting(kind + u"-limit"_qs, u"2"_qs).isEmpty());
    QVERIFY(f.library.setSetting(kind + u"-window"_qs, u"60"_qs).isEmpty());
    if (!proxies.isEmpty())
        QVERIFY(f.library.setSetting(u"trusted-proxies"_qs, proxies).isEmpty());
    // Needed for the sign-in rows, and counted in the sum at the end: this account, two allowed
    // registrations, one from another address and one in the next window make 5.
    f.addAccount("reader");
    int serial = 0;
    auto send = [&](const QByteArray &client, const QByteArray &from) {
        Request request;
        request.peer = from;
        request.forwardedFor = client;
        if (kind == u"signin") {
            // The method is left at its default for this query; the registration branch has to set
            // POST.
            request.target = "/wensi_user/id_qu_end.php?qu=read&id=reader_sn&lei=cc";
        } else {
            request.method = "POST";
            request.target = "/wensi_zu.php";
            // Each registration uses a new name (u1, u2 and so on), so a refusal can come from the
            // limit and never from a name already taken.
            request.body = "name=u" + QByteArray::number(++serial);
        }
        return f.library.answer(request);
    };
    // The two allowed come from the client of the first row, through the proxy.
    QCOMPARE(send(clients.value(1), peer).status, 200);
    QCOMPARE(send(clients.value(1), peer).status, 200);
    for (qsizetype i = 0; i < clients.size(); ++i) {
        const Reply reply = send(clients.at(i), peer);
        QCOMPARE(reply.status, statuses.at(i));
        if (reply.status == 429 && kind == u"signin")
            QVERIFY(reply.body.startsWith('<')); // the client's "no such record"
        if (reply.status == 429 && kind == u"registration")
            QVERIFY(decode(reply.body).contains(u"注册太频繁，请过一会儿再试。"_qs));
    }
    // Another address is not held back, and the next window starts afresh.
    QCOMPARE(send({}, "10.0.0.2").status, 200);
    // Exactly the length of the window set above. The count of the old window must no longer weigh
    // on the same address.
    now += 60;
    QCOMPARE(send(clients.value(1), peer).status, 200);
    // Refused registrations made no account.
    if (kind == u"registration")
        QCOMPARE(f.library.store().accountCount(), 1 + 2 + 1 + 1);
}

void TestServerLibrary::accountCapClosesRegistration()
{
    Fixture f;
    // The cap counts all accounts and not just registered ones: the one added by the admin takes
    // the first place, the first registration the second, and the next is turned away.
    QVERIFY(f.library.setSetting(u"account-cap"_qs, u"2"_qs).isEmpty());
    f.addAccount("first");
    QCOMPARE(f.post("/wensi_zu.php", "name=second").status, 200);
    const Reply full = f.post("/wensi_zu.php", "name=third");
    QCOMPARE(full.status, 429);
    QVERIFY(decode(full.body).contains(u"云库暂不接受新账户，请联系云库管理员。"_qs));
    QVERIFY(!full.body.contains("<code>"));
    QCOMPARE(f.library.store().accountCount(), 2);
    // The admin may still add one, and lifting the cap opens the form again.
    QVERIFY(f.library.addAccount("admin-made", nullptr).isEmpty());
    // By now there are three accounts, one more than the cap allowed. Setting it to 0 removes the
    // cap, and the name refused before can register.
    QVERIFY(f.library.setSetting(u"account-cap"_qs, u"0"_qs).isEmpty());
    QCOMPARE(f.post("/wensi_zu.php", "name=third").status, 200);
}

void TestServerLibrary::settingsAreChecked()
{
    Fixture f;
    QVERIFY(!f.library.setSetting(u"signin-limit"_qs, u"many"_qs).isEmpty());
    // A window of 0 is refused, whereas 0 is a valid limit that switches the limit off.
    QVERIFY(!f.library.setSetting(u"signin-window"_qs, u"0"_qs).isEmpty());
    QVERIFY(!f.library.setSetting(u"registration-limit"_qs, u"-1"_qs).isEmpty());
    // One entry that is not an address spoils the whole list; the valid one is not kept on its
    // own.
    QVERIFY(!f.library.setSetting(u"trusted-proxies"_qs, u"10.0.0.1,nginx"_qs).isEmpty());
    QVERIFY(!f.library.setSetting(u"no-such-key"_qs, u"1"_qs).isEmpty());
    // None of the refused calls may have stored anything, not even in part.
    QVERIFY(f.library.store().settings().isEmpty());
    QVERIFY(f.library.setSetting(u"trusted-proxies"_qs, u"127.0.0.1, ::1"_qs).isEmpty());
    QVERIFY(f.library.setSetting(u"signin-limit"_qs, u"10"_qs).isEmpty());
    // Setting a key again replaces its value, so the list below has one row for it with 20.
    QVERIFY(f.library.setSetting(u"signin-limit"_qs, u"20"_qs).isEmpty());
    // The rows come back ordered by key and not by the time they were set, and the proxy list
    // keeps its text as typed, with the blank after the comma.
    QCOMPARE(f.library.store().settings(),
             (QList<std::pair<QString, QString>>{{u"signin-limit"_qs, u"20"_qs}, {u"trusted-proxies"_qs, u"127.0.0.1, ::1"_qs}}));
}

// A library written before the schema had versions: the first layout, no
// version table. It opens with its accounts and lists as they were.
void TestServerLibrary::anOlderLibraryIsBroughtUpToDate()
{
    QTemporaryDir dir;
    {
        // Builds the old file with plain SQL on a named connection. The inner block makes the
        // query and the database handle go out of scope before removeDatabase(), because Qt warns
        // and leaves queries unusable if a connection is removed while in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"old"_qs);
        db.setDatabaseName(dir.filePath(u"library.sqlite"_qs));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(u"CREATE TABLE accounts (name BLOB PRIMARY KEY, digest TEXT NOT NULL)"_qs));
        QVERIFY(q.exec(u"CREATE TABLE account_packs (id INTEGER PRIMARY KEY, name BLOB NOT NULL, type TEXT NOT NULL, "
                       "pack BLOB NOT NULL, UNIQUE (name, type, pack))"_qs));
        QVERIFY(q.exec(u"CREATE TABLE welcome_packs (id INTEGER PRIMARY KEY, type TEXT NOT NULL, pack BLOB NOT NULL, "
                       "UNIQUE (type, pack))"_qs));
        QVERIFY(q.prepare(u"INSERT INTO accounts VALUES (?, ?)"_qs));
        // Bound as a byte array so that the name is stored as GBK bytes in the BLOB column. Bound
        // as a string it would be stored as text and not match the lookup.
        q.addBindValue(g(u"张三"));
        q.addBindValue(u"0123456789abcdef0123456789abcdef"_qs);
        QVERIFY(q.exec());
        // X'D5C5C8FD' is the same name written as a BLOB literal: D5C5 for the first character and
        // C8FD for the second. It has to equal the bytes bound above for the pack to belong to the
        // account.
        QVERIFY(q.exec(u"INSERT INTO account_packs (name, type, pack) VALUES (X'D5C5C8FD', 'zi', 'zi001')"_qs));
        db.close();
    }
    QSqlDatabase::removeDatabase(u"old"_qs);

    // No database location is given here, unlike in the fixture, so the library uses the SQLite
    // file in its folder. The test depends on that, because it has just written this file by hand.
    Library library(dir.path());
    QVERIFY2(library.open(), qPrintable(library.errorText()));
    const Reply record = library.answer({"GET", "/wensi_user/id_qu_end.php?qu=" + pct(g(u"张三")) + "&id=" + pct(g(u"张三")) + "_sn&lei=cc", {}});
    // The stored digest is returned as it is. No access code belongs to this value, so the
    // comparison shows that bringing the file up to date did not recompute or drop it.
    QCOMPARE(record.body, QByteArray("0123456789abcdef0123456789abcdef"));
    QCOMPARE(library.store().packsOf(g(u"张三"), "zi"), QList<Gbk>{"zi001"});
    // The later tables are there too.
    QVERIFY(library.addCatalogueLine("zi", "1", "zi001x").isEmpty());
    QVERIFY(library.setSetting(u"account-cap"_qs, u"5"_qs).isEmpty());
    {
        QSqlDatabase check = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"check"_qs);
        check.setDatabaseName(dir.filePath(u"library.sqlite"_qs));
        QVERIFY(check.open());
        QSqlQuery q(check);
        QVERIFY(q.exec(u"SELECT version FROM schema_version"_qs) && q.next());
        QCOMPARE(q.value(0).toInt(), kSchemaVersion);
        // The version table holds a single row. A second would leave it open which version counts.
        QVERIFY(!q.next());
    }
    QSqlDatabase::removeDatabase(u"check"_qs);
}

void TestServerLibrary::aNewerLibraryIsRefused()
{
    QTemporaryDir dir;
    {
        // Creates a current library and closes it at the end of the block, before the file is
        // changed through another connection.
        Library library(dir.path());
        QVERIFY(library.open());
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"newer"_qs);
        db.setDatabaseName(dir.filePath(u"library.sqlite"_qs));
        QVERIFY(db.open());
        // Stands for a file written by a later program. The tables are still those of today, so
        // the version number alone must cause the refusal.
        QVERIFY(QSqlQuery(db).exec(u"UPDATE schema_version SET version = 99"_qs));
        db.close();
    }
    QSqlDatabase::removeDatabase(u"newer"_qs);
    Library library(dir.path());
    QVERIFY(!library.open());
    // The message has to name the version found, so an admin can see why the library does not
    // open.
    QVERIFY2(library.errorText().contains(u"99"_qs), qPrintable(library.errorText()));
}

QTEST_GUILESS_MAIN(TestServerLibrary)
#include "tst_serverlibrary.moc"
