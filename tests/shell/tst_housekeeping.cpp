// The clean-up of the download folder "\tmp\" as the program ends.
#include "shell/housekeeping.h"

#include "testrundir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

using namespace wensi;

namespace {

// Prepares the run directory's "tmp" and a folder outside the run directory.
using Setup = std::function<bool(const QString &tmp, const QString &outside)>;

// Makes the missing parent folders first, since opening for writing does not create them. The
// first step that fails gives false, and the file is closed on return, before the clean-up under
// test runs.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(content) == content.size();
}

// A file whose name on disk is GBK bytes ("天下.txt"), as archives made on
// Windows unpack: no UTF-8 name reaches it.
bool writeGbkNamedFile(const QString &folder)
{
    // encodeName() turns the folder into bytes, so the GBK name can be appended without passing
    // through a QString. The dot ends the last hex escape.
    const QByteArray path = QFile::encodeName(folder) + "/\xcc\xec\xcf\xc2.txt";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

} // namespace

class TestHousekeeping : public QObject
{
    Q_OBJECT
private slots:
    void downloadsGoWithoutFollowingLinks_data();
    void downloadsGoWithoutFollowingLinks();
};

void TestHousekeeping::downloadsGoWithoutFollowingLinks_data()
{
    // A row carries a function instead of paths, because the two folders come into being only when
    // the test body runs.
    QTest::addColumn<Setup>("setup");

    QTest::newRow("nominal: nested folders, hidden and GBK-named files")
        << Setup([](const QString &tmp, const QString &) {
               return writeFile(tmp + QStringLiteral("/pinyin/a.txt"), "pack") &&
                      writeFile(tmp + QStringLiteral("/.hidden"), "x") &&
                      QDir().mkpath(tmp + QStringLiteral("/empty/deeper")) &&
                      writeGbkNamedFile(tmp + QStringLiteral("/pinyin"));
           });
    QTest::newRow("nominal: no tmp at all") << Setup([](const QString &, const QString &) { return true; });
    // link() takes the target first and the link's name second, so here tmp itself is the link.
    QTest::newRow("robustness: tmp is a link to a folder outside")
        << Setup([](const QString &tmp, const QString &outside) { return QFile::link(outside, tmp); });
    QTest::newRow("robustness: tmp is a link to a file outside")
        << Setup([](const QString &tmp, const QString &outside) {
               return QFile::link(outside + QStringLiteral("/keep.txt"), tmp);
           });
    // Nothing creates "gone", so the link exists while its target does not.
    QTest::newRow("robustness: tmp is a dangling link") << Setup(
        [](const QString &tmp, const QString &outside) { return QFile::link(outside + QStringLiteral("/gone"), tmp); });
    QTest::newRow("robustness: links inside tmp to a folder and a file outside")
        << Setup([](const QString &tmp, const QString &outside) {
               return QDir().mkpath(tmp + QStringLiteral("/sub")) &&
                      QFile::link(outside, tmp + QStringLiteral("/sub/folder")) &&
                      QFile::link(outside + QStringLiteral("/keep.txt"), tmp + QStringLiteral("/file"));
           });
}

void TestHousekeeping::downloadsGoWithoutFollowingLinks()
{
    QFETCH(Setup, setup);
    test::TestRunDir dir;
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    QVERIFY(writeFile(outside.filePath(QStringLiteral("keep.txt")), "mine"));
    QVERIFY(writeFile(outside.filePath(QStringLiteral("inner/keep2.txt")), "mine too"));
    // Only the path is worked out here; the row decides whether tmp becomes a folder, a link or
    // nothing.
    const QString tmp = dir.path(QByteArray("\\tmp"));
    QVERIFY(setup(tmp, outside.path()));

    // Success is expected in the row without a tmp as well: having nothing to remove is no
    // failure.
    QVERIFY(shell::removeDownloads(dir.runDir()));

    const QFileInfo gone(tmp);
    // exists() follows links and is false for a dangling one, so the second check is what notices
    // a link left behind.
    QVERIFY(!gone.exists() && !gone.isSymbolicLink());
    // Hidden entries count too, so a clean-up that merely renamed tmp within the root would fail.
    QCOMPARE(QDir(dir.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QFile keep(outside.filePath(QStringLiteral("keep.txt")));
    QVERIFY(keep.open(QIODevice::ReadOnly));
    // Comparing the content notices a file emptied through a link, which a check for existence
    // would miss.
    QCOMPARE(keep.readAll(), QByteArray("mine"));
    // The nested file shows whether the removal went down through a link to the folder.
    QVERIFY(QFileInfo::exists(outside.filePath(QStringLiteral("inner/keep2.txt"))));
}

QTEST_GUILESS_MAIN(TestHousekeeping)
#include "tst_housekeeping.moc"
