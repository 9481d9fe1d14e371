#include "server/library.h"

#include "assist/scrambler.h"
#include "clirun.h"
#include "common/files.h"
#include "common/pinyin.h"
#include "gbkliteral.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace wensi;
using namespace wensi::server;
using wensi::test::g;
using wensi::test::runCli;

namespace {

// The key the command-line companion reads, from the run directory beside
// it: the same settings the program reads.
Gbk keyOf(assist::ScrambleKey which)
{
    return assist::scrambleKey(RunDir(QFileInfo(QStringLiteral(WENSI_CLI)).absolutePath()), which);
}

bool copyTree(const QString &from, const QString &to)
{
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-r"), from, to});
    return cp.waitForFinished(30000) && cp.exitCode() == 0;
}

} // namespace

class TestPackVerbs : public QObject
{
    Q_OBJECT

private slots:
    void packsAreEncipheredUnderTheirKey_data();
    void packsAreEncipheredUnderTheirKey();
    void badPackInvocations();
    void demoLibraryHoldsWhatItsCataloguesName();
    void missingPackDeciphersToTheNoDataMarker();
};

void TestPackVerbs::packsAreEncipheredUnderTheirKey_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("otherKey");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("deciphered");

    QTest::newRow("field list with this system's line ends") << u"field"_qs << int(assist::ScrambleKey::FieldPack)
        << int(assist::ScrambleKey::SwapPack) << g(u"他笑了。\n她哭了。\n") << g(u"他笑了。\r\n她哭了。\r\n");
    QTest::newRow("swap table already in CR LF") << u"swap"_qs << int(assist::ScrambleKey::SwapPack)
        << int(assist::ScrambleKey::FieldPack) << g(u"说道|开口道\r\n乗|乘") << g(u"说道|开口道\r\n乗|乘");
}

void TestPackVerbs::packsAreEncipheredUnderTheirKey()
{
    QFETCH(QString, kind);
    QFETCH(int, key);
    QFETCH(int, otherKey);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, deciphered);
    QTemporaryDir dir;
    const QString in = dir.filePath(u"in.txt"_qs);
    const QString out = dir.filePath(u"out.txt"_qs);
    QVERIFY(writeFileAtomically(in, input));

    const auto result = runCli(QStringLiteral(WENSI_CLI), {u"pack"_qs, kind, in, out});
    QCOMPARE(result.status, 0);
    const auto packed = readFile(out);
    QVERIFY(packed);
    QCOMPARE(assist::decipher(*packed, keyOf(assist::ScrambleKey(key))), deciphered);
    QVERIFY(assist::decipher(*packed, keyOf(assist::ScrambleKey(otherKey))) != deciphered);
    // Two packs of the same list differ: each has a salt of its own.
    QCOMPARE(runCli(QStringLiteral(WENSI_CLI), {u"pack"_qs, kind, in, out + u'2'}).status, 0);
    QVERIFY(readFile(out + u'2') != packed);
}

void TestPackVerbs::badPackInvocations()
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(u"empty.txt"_qs);
    QVERIFY(writeFileAtomically(empty, {}));
    QCOMPARE(runCli(QStringLiteral(WENSI_CLI), {u"pack"_qs, u"field"_qs, empty, dir.filePath(u"o"_qs)}).status, 1);
    QVERIFY(!QFileInfo::exists(dir.filePath(u"o"_qs)));
    QCOMPARE(runCli(QStringLiteral(WENSI_CLI), {u"pack"_qs, u"field"_qs, dir.filePath(u"missing"_qs), dir.filePath(u"o"_qs)}).status, 1);
    QCOMPARE(runCli(QStringLiteral(WENSI_CLI), {u"pack"_qs, u"field"_qs, empty}).status, 2);
    QVERIFY(writeFileAtomically(dir.filePath(u"list.txt"_qs), "a"));
    QVERIFY(QDir(dir.path()).mkdir(u"folder"_qs));
    QCOMPARE(runCli(QStringLiteral(WENSI_CLI), {u"pack"_qs, u"swap"_qs, dir.filePath(u"list.txt"_qs), dir.filePath(u"folder"_qs)}).status, 1);
}

// The demo library is what a new user meets first: every entry of its
// catalogues and every pack a new account starts with must be there, the
// field and swap packs must decipher to lines, and the continuation pack's
// lines must be found by the lookups.
void TestPackVerbs::demoLibraryHoldsWhatItsCataloguesName()
{
    QTemporaryDir dir;
    QVERIFY(copyTree(QStringLiteral(WENSI_DEMO_LIBRARY), dir.filePath(u"library"_qs)));
    Library library(dir.filePath(u"library"_qs));
    QVERIFY(library.open());
    auto get = [&](const QByteArray &target) { return library.answer({"GET", "/wensi_user/" + target, {}}); };
    auto fileOf = [&](const QByteArray &type, const Gbk &code) -> Reply {
        if (type == "zi" || type == "hu")
            return get("cc_data_" + type + "/quan/" + code + ".txt");
        if (type == "xu")
            return get("cc_data_xu/quan/" + code + "/-.txt");
        return get("cc_data_mo/" + code + ".zip");
    };

    for (const QByteArray type : {"zi", "hu", "xu", "mo", "fa"}) {
        const Reply catalogue = get("id_qu.php?qu=" + type + "_1&id=" + type + "&lei=cc_biao");
        QVERIFY2(!catalogue.body.startsWith('<'), type.constData());
        if (type == "fa")
            continue;
        for (const QByteArray &line : catalogue.body.split('\n')) {
            const Gbk code = line.trimmed().mid(4, 5);
            const Reply pack = fileOf(type, code);
            QVERIFY2(pack.status == 200, code.constData());
            if (type == "zi" || type == "hu") {
                const QByteArray text = assist::decipher(pack.body, keyOf(type == "zi" ? assist::ScrambleKey::FieldPack
                                                                                       : assist::ScrambleKey::SwapPack));
                QVERIFY(text.contains("\r\n"));
                QVERIFY(!text.contains("\n\n"));
                QVERIFY(!text.startsWith('<'));
                if (type == "hu")
                    for (const QByteArray &pair : text.trimmed().split('\n'))
                        QCOMPARE(pair.count('|'), 1);
            }
        }
    }
    for (const auto &[type, pack] : library.store().welcomePacks())
        QVERIFY2(fileOf(type, type == "mo" ? pack.left(5) : pack).status == 200, pack.constData());

    // Typing 他 lists the lines of ta.txt that begin with "ta"; a click on
    // 他推开门 looks its pinyin key up in the same file.
    const QByteArray ta = get("cc_data_xu/quan/xu001/ta.txt").body;
    const Gbk sentence = g(u"他推开门，走了进来。");
    QVERIFY(ta.contains("ta::" + sentence + "\r\n"));
    QVERIFY(ta.contains("\r\n" + pinyinKey(sentence) + "::"));
    const QByteArray index = get("cc_data_xu/quan/xu001/-.txt").body;
    for (const QByteArray &name : index.split('\n'))
        QCOMPARE(get("cc_data_xu/quan/xu001/" + name.trimmed() + ".txt").status, 200);

    QVERIFY(!get("id_qu.php?qu=tian&id=tianxia&lei=cc_shi").body.startsWith('<'));
}

// The client knows a pack the library does not hold by the first two bytes
// of the error page deciphered under the swap-pack key: the page must not
// change without the marker the client compares with.
void TestPackVerbs::missingPackDeciphersToTheNoDataMarker()
{
    QTemporaryDir dir;
    Library library(dir.path());
    QVERIFY(library.open());
    const Reply missing = library.answer({"GET", "/wensi_user/cc_data_hu/quan/hu999.txt", {}});
    QCOMPARE(missing.body, errorPage().body);
    const Gbk swapKey = assist::defaultScrambleKey(assist::ScrambleKey::SwapPack);
    const Gbk fieldKey = assist::defaultScrambleKey(assist::ScrambleKey::FieldPack);
    QCOMPARE(assist::decipher(missing.body, swapKey).left(2), QByteArray("\x8b\xf9"));
    QCOMPARE(assist::decipher(library.answer({"GET", "/wensi_user/cc_data_zi/quan/zi999.txt", {}}).body, fieldKey).left(2),
             QByteArray("\x90\xe2"));
}

QTEST_GUILESS_MAIN(TestPackVerbs)
#include "tst_packverbs.moc"
