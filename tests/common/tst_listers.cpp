#include "common/gbk.h"
#include "common/listers.h"

#include "testrundir.h"

#include <QTest>

using namespace wensi;

class TestListers : public QObject
{
    Q_OBJECT
private slots:
    void files_data();
    void files();
    void folders();
    void missingFolderGivesNothing();
};

void TestListers::files_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("only the final extension is removed") << QStringList{QStringLiteral("a.txt"), QStringLiteral("atxt.txt"), QStringLiteral("b.z")}
                                                        << QByteArray("txt") << QStringList{QStringLiteral("a"), QStringLiteral("atxt")};
    QTest::newRow("double extension keeps the first") << QStringList{QStringLiteral("c.tar.txt")} << QByteArray("txt") << QStringList{QStringLiteral("c.tar")};
    QTest::newRow("chinese names") << QStringList{QStringLiteral("天下.z"), QStringLiteral("乗.z")} << QByteArray("z")
                                   << QStringList{QStringLiteral("乗"), QStringLiteral("天下")};
    QTest::newRow("extension compared with its case") << QStringList{QStringLiteral("A.TXT")} << QByteArray("txt") << QStringList{};
    QTest::newRow("a name that only ends like the extension") << QStringList{QStringLiteral("xtxt")} << QByteArray("txt") << QStringList{};
    QTest::newRow("only sub-folders") << QStringList{QStringLiteral("sub/")} << QByteArray("txt") << QStringList{};
}

void TestListers::files()
{
    QFETCH(QStringList, present);
    QFETCH(QByteArray, extension);
    QFETCH(QStringList, listed);
    test::TestRunDir dir;
    for (const QString &name : present) {
        if (name.endsWith(u'/'))
            QVERIFY(dir.makeFolder(encode(QStringLiteral("\\f\\") + name)));
        else
            QVERIFY(dir.put(encode(QStringLiteral("\\f\\") + name), "x"));
    }
    QStringList got;
    for (const QByteArray &name : listers::files(dir.path("\\f"), extension))
        got.append(decode(name));
    QCOMPARE(got, listed); // in file-name order
    // With or without a trailing separator: the same list.
    QCOMPARE(listers::files(dir.path("\\f\\"), extension).size(), listed.size());
    // A listed name gives back its file.
    for (const QString &name : got)
        QVERIFY(QFile::exists(dir.path(encode(QStringLiteral("\\f\\") + name + u'.' + QString::fromLatin1(extension)))));
}

void TestListers::folders()
{
    test::TestRunDir dir;
    QVERIFY(dir.makeFolder(encode(QStringLiteral("\\c\\都市"))));
    QVERIFY(dir.makeFolder("\\c\\b"));
    QVERIFY(dir.put("\\c\\file.txt", "x"));
    QStringList got;
    for (const QByteArray &name : listers::folders(dir.path("\\c")))
        got.append(decode(name));
    got.sort();
    QCOMPARE(got, (QStringList{QStringLiteral("b"), QStringLiteral("都市")}));
    QVERIFY(dir.put("\\d\\only.txt", "x"));
    QVERIFY(listers::folders(dir.path("\\d")).isEmpty());
}

void TestListers::missingFolderGivesNothing()
{
    test::TestRunDir dir;
    QVERIFY(listers::files(dir.path("\\none"), "txt").isEmpty());
    QVERIFY(listers::folders(dir.path("\\none")).isEmpty());
}

QTEST_GUILESS_MAIN(TestListers)
#include "tst_listers.moc"
