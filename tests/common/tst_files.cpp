#include "common/files.h"

#include "testrundir.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace wensi;

class TestFiles : public QObject
{
    Q_OBJECT
private slots:
    void writeReplacesWhole();
    void failedWriteKeepsOldContent();
    void missingFileReadsNothing();
};

void TestFiles::writeReplacesWhole()
{
    test::TestRunDir dir;
    const QString path = dir.path("\\a.txt");
    QVERIFY(writeFileAtomically(path, "long old content"));
    QVERIFY(writeFileAtomically(path, "new"));
    QCOMPARE(readFile(path), std::optional<QByteArray>("new"));
    QCOMPARE(QDir(dir.root()).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
}

void TestFiles::failedWriteKeepsOldContent()
{
    if (geteuid() == 0)
        QSKIP("root writes into read-only folders");
    test::TestRunDir dir;
    QVERIFY(dir.put("\\ro\\a.txt", "old"));
    QFile::setPermissions(dir.path("\\ro"), QFile::ReadOwner | QFile::ExeOwner);
    QVERIFY(!writeFileAtomically(dir.path("\\ro\\a.txt"), "new"));
    QFile::setPermissions(dir.path("\\ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(dir.get("\\ro\\a.txt"), QByteArray("old"));
}

void TestFiles::missingFileReadsNothing()
{
    test::TestRunDir dir;
    QVERIFY(!readFile(dir.path("\\none.txt")));
    QVERIFY(!writeFileAtomically(dir.path("\\none\\a.txt"), "x"));
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
