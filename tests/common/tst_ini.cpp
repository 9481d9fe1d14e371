/*
 * Checks reading and writing single INI values, in memory with readFrom() and writeInto() and on
 * disk with read() and write(). The in-memory tests are tables of GBK contents; each write row is
 * also read back. The disk tests work in a run folder of their own and cover a missing file and a
 * missing folder.
 */
#include "common/gbk.h"
#include "common/ini.h"

#include "testrundir.h"

#include <QFile>
#include <QTest>

using namespace wensi;

class TestIni : public QObject
{
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void write_data();
    void write();
    void missingFileReadsDefaultAndWriteCreatesIt();
    void writeIntoMissingFolderFails();
};

void TestIni::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    // The blanks around the second key and its value are deliberate: the row "blanks trimmed"
    // expects 目录 to be found and to read as a bare 3.
    const QByteArray conf = encode(QStringLiteral("[界面]\r\n资料路径=内置\r\n[自动备份]\r\n 目录 = 3 \r\n"));
    QTest::newRow("nominal: chinese section and key") << conf << encode(QStringLiteral("界面")) << encode(QStringLiteral("资料路径")) << encode(QStringLiteral("内置"));
    QTest::newRow("blanks trimmed") << conf << encode(QStringLiteral("自动备份")) << encode(QStringLiteral("目录")) << QByteArray("3");
    QTest::newRow("case of ASCII names ignored") << QByteArray("[Luan]\nS=2\n") << QByteArray("luan") << QByteArray("s") << QByteArray("2");
    QTest::newRow("missing key reads default") << conf << encode(QStringLiteral("界面")) << QByteArray("x") << QByteArray("def");
    QTest::newRow("missing section reads default") << conf << QByteArray("none") << QByteArray("1") << QByteArray("def");
    QTest::newRow("key of another section is not read") << QByteArray("[a]\nk=1\n[b]\n") << QByteArray("b") << QByteArray("k") << QByteArray("def");
    // The default stands in for a missing key only; a key with nothing after the equals sign reads
    // as empty.
    QTest::newRow("empty value is not the default") << QByteArray("[a]\nk=\n") << QByteArray("a") << QByteArray("k") << QByteArray();
    // The line is cut at its first equals sign, so k=x=y gives the key k and the value x=y.
    QTest::newRow("value keeps later equals signs") << QByteArray("[a]\nk=x=y\n") << QByteArray("a") << QByteArray("k") << QByteArray("x=y");
    // A trail byte in the letter range must not be folded: 乇 (81 41) and 乣 (81 61) differ.
    QTest::newRow("gbk: trail letters not folded") << QByteArray("[s]\n\x81\x41=1\n") << QByteArray("s") << QByteArray("\x81\x61") << QByteArray("def");
    QTest::newRow("first of two equal keys") << QByteArray("[a]\nk=1\nk=2\n") << QByteArray("a") << QByteArray("k") << QByteArray("1");
}

void TestIni::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QCOMPARE(ini::readFrom(content, section, key, "def"), value);
}

void TestIni::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");
    // Only the value changes: the name keeps the file's spelling, k and not K, and the blanks
    // around the value stay, so "k = 1 " becomes "k = 9 ".
    QTest::newRow("replace value, keep the rest") << QByteArray("; note\r\n[a]\r\nk = 1 \r\nz=2\r\n") << QByteArray("A") << QByteArray("K") << QByteArray("9")
                                                 << QByteArray("; note\r\n[a]\r\nk = 9 \r\nz=2\r\n");
    // The new key goes after the last line with content, x=1, so the blank line still separates
    // the two sections.
    QTest::newRow("new key at the end of its section") << QByteArray("[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n") << QByteArray("a") << QByteArray("k") << QByteArray("v")
                                                      << QByteArray("[a]\r\nx=1\r\nk=v\r\n\r\n[b]\r\ny=2\r\n");
    // x=1 has no line end, so one is added first; otherwise [b] would run on in the same line.
    QTest::newRow("new section appended") << QByteArray("[a]\r\nx=1") << QByteArray("b") << QByteArray("k") << QByteArray("v")
                                         << QByteArray("[a]\r\nx=1\r\n[b]\r\nk=v\r\n");
    QTest::newRow("empty content") << QByteArray() << QByteArray("s") << QByteArray("k") << QByteArray("v") << QByteArray("[s]\r\nk=v\r\n");
    // The added line takes the line end already in use. Empty content has none to follow and gets
    // CRLF.
    QTest::newRow("LF file stays LF") << QByteArray("[a]\nx=1\n") << QByteArray("a") << QByteArray("k") << QByteArray("v")
                                     << QByteArray("[a]\nx=1\nk=v\n");
    QTest::newRow("last line without line end") << QByteArray("[a]\r\nx=1") << QByteArray("a") << QByteArray("k") << QByteArray("v")
                                               << QByteArray("[a]\r\nx=1\r\nk=v\r\n");
}

void TestIni::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);
    const QByteArray written = ini::writeInto(before, section, key, value);
    QCOMPARE(written, after);
    // Reads back without a default, and with the caller's spelling of the names, so A and K must
    // find [a] and k.
    QCOMPARE(ini::readFrom(written, section, key), value);
}

void TestIni::missingFileReadsDefaultAndWriteCreatesIt()
{
    test::TestRunDir dir;
    const QString file = dir.path("\\db\\bei\\pei.ini");
    QCOMPARE(ini::read(file, encode(QStringLiteral("自动备份")), encode(QStringLiteral("目录")), "d"), QByteArray("d"));
    // The folder must exist before the write: write() creates the file but not its folder, as the
    // next test shows. The read above needs neither.
    QVERIFY(dir.makeFolder("\\db\\bei"));
    QVERIFY(ini::write(file, encode(QStringLiteral("自动备份")), encode(QStringLiteral("目录")), "4"));
    // No default is passed, so the 4 can only come from the file.
    QCOMPARE(ini::read(file, encode(QStringLiteral("自动备份")), encode(QStringLiteral("目录"))), QByteArray("4"));
}

void TestIni::writeIntoMissingFolderFails()
{
    test::TestRunDir dir;
    QVERIFY(!ini::write(dir.path("\\missing\\x.ini"), "a", "b", "c"));
    // A failed write must not leave a file behind either.
    QVERIFY(!QFile::exists(dir.path("\\missing\\x.ini")));
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
