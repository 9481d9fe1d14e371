// wensibao-cli scramble encode|decode, run as a pack maker would.

#include "assist/scrambler.h"

#include "clirun.h"
#include "gbkliteral.h"
#include "testrundir.h"

#include <QFileInfo>
#include <QTest>

using namespace wensi;
using namespace wensi::assist;

namespace {

using test::g;

test::CliResult cli(const QStringList &args)
{
    return test::runCli(QStringLiteral(WENSI_CLI), args);
}

// The program reads its keys from its own folder, as the desktop program does.
RunDir programDir()
{
    return RunDir(QFileInfo(QStringLiteral(WENSI_CLI)).absolutePath());
}

} // namespace

// roundTrip encodes a text under each key name, deciphers the result with the library and decodes
// it again with the program. usage only checks exit statuses, for wrong arguments and for paths
// that do not exist.
class TestAssistVerbs : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void usage_data();
    void usage();
};

void TestAssistVerbs::roundTrip_data()
{
    QTest::addColumn<QString>("keyName");
    // The enum value travels as an int and is cast back in roundTrip. Each row has to pair the
    // name given to --key with the value that scrambleKey takes for it.
    QTest::addColumn<int>("key");
    QTest::newRow("library") << QStringLiteral("library") << int(ScrambleKey::Library);
    QTest::newRow("field") << QStringLiteral("field") << int(ScrambleKey::FieldPack);
    QTest::newRow("swap") << QStringLiteral("swap") << int(ScrambleKey::SwapPack);
}

void TestAssistVerbs::roundTrip()
{
    QFETCH(QString, keyName);
    QFETCH(int, key);
    test::TestRunDir dir;
    // The explicit length keeps the five bytes that start with a zero; read as a C string they
    // would be empty. The text therefore also checks that content after a zero byte survives.
    const QByteArray text = g(u"天下无双\r\n乗风|破浪\r\n") + QByteArray("\0tail", 5);
    QVERIFY(dir.put("\\in.txt", text));
    const QString in = dir.path("\\in.txt");
    const QString packed = dir.path("\\packed.t");

    // With -o the result goes to a file; the decode call below leaves it out and its result is
    // read from standard output.
    const test::CliResult enc = cli({QStringLiteral("scramble"), QStringLiteral("encode"), QStringLiteral("--key"), keyName, in,
                                     QStringLiteral("-o"), packed});
    QCOMPARE(enc.status, 0);
    const QByteArray bytes = dir.get("\\packed.t");
    // The packed form is expected to be exactly 8 bytes longer than the text, whichever key is
    // used.
    QCOMPARE(bytes.size(), text.size() + 8);
    // What the program reads with its own key.
    QCOMPARE(decipher(bytes, scrambleKey(programDir(), ScrambleKey(key))), text);

    const test::CliResult dec = cli({QStringLiteral("scramble"), QStringLiteral("decode"), QStringLiteral("--key"), keyName, packed});
    QCOMPARE(dec.status, 0);
    QCOMPARE(dec.out, text);

    // Each key reads only its own files.
    const QString other = keyName == u"swap" ? QStringLiteral("library") : QStringLiteral("swap");
    // Decoding with another key still ends with status 0, so a caller cannot tell a wrong key from
    // the status; only the output differs.
    const test::CliResult wrong = cli({QStringLiteral("scramble"), QStringLiteral("decode"), QStringLiteral("--key"), other, packed});
    QCOMPARE(wrong.status, 0);
    QVERIFY(wrong.out != text);
}

void TestAssistVerbs::usage_data()
{
    QTest::addColumn<QStringList>("args"); // "IN" stands for an existing file
    QTest::addColumn<int>("status");
    // The line is split at each space, so no argument in these rows can hold one.
    auto args = [](const char *line) { return QString::fromUtf8(line).split(u' '); };
    QTest::newRow("no key") << args("scramble encode IN") << 2;
    QTest::newRow("unknown key") << args("scramble encode --key cloud IN") << 2;
    QTest::newRow("key without a name") << args("scramble decode IN --key") << 2;
    QTest::newRow("two inputs") << args("scramble decode --key library IN IN") << 2;
    QTest::newRow("missing input") << args("scramble decode --key library /nonexistent/x.t") << 1;
    QTest::newRow("output into a missing folder") << args("scramble encode --key field IN -o /nonexistent/x.t") << 1;
}

void TestAssistVerbs::usage()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    test::TestRunDir dir;
    QVERIFY(dir.put("\\in.txt", g(u"甲乙")));
    // replaceInStrings changes each occurrence, which the row with two inputs needs, and it is
    // case-sensitive, so the "in" inside other words stays as it is.
    args.replaceInStrings(QStringLiteral("IN"), dir.path("\\in.txt"));
    QCOMPARE(cli(args).status, status);
}

QTEST_GUILESS_MAIN(TestAssistVerbs)
#include "tst_assistverbs.moc"
