/*
 * Checks whole-file reading and atomic writing against real file system entries: regular files,
 * links, a pipe, folders, devices and a sparse file just over the size limit. The slots ending in
 * _data supply rows to the slots of the same name, and the others run once. Entries are made
 * afresh for each run, so no test relies on another's files. The last test also needs a second
 * user and gets one by forking.
 */
#include "common/files.h"

#include "testrundir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace wensi;

// Test-data columns hold their values by meta-type, and ReadError is the type of one of them.
Q_DECLARE_METATYPE(wensi::ReadError)

class TestFiles : public QObject
{
    Q_OBJECT
private slots:
    void writeReplacesWhole();
    void missingFileReadsNothing();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void fileAboveTheLimitIsNotRead();
    void writeNeverReplacesWhatIsNoFile_data();
    void writeNeverReplacesWhatIsNoFile();
    void fileInAReadOnlyFolderIsWrittenInPlaceOnlyWhenAllowed();
};

void TestFiles::writeReplacesWhole()
{
    test::TestRunDir dir;
    const QString path = dir.path("\\a.txt");
    QVERIFY(writeFileAtomically(path, "long old content"));
    // Shorter than the first text on purpose: overwriting without truncating would leave "newg old
    // content".
    QVERIFY(writeFileAtomically(path, "new"));
    QCOMPARE(readFile(path), std::optional<QByteArray>("new"));
    // The exact listing also shows that neither write left a visible temporary file beside the
    // target.
    QCOMPARE(QDir(dir.root()).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
}

void TestFiles::missingFileReadsNothing()
{
    test::TestRunDir dir;
    QVERIFY(!readFile(dir.path("\\none.txt")));
    QCOMPARE(readRegularFile(dir.path("\\none.txt")).error, ReadError::Unreadable);
    // The parent folder is missing too: the write must fail, not create it.
    QVERIFY(!writeFileAtomically(dir.path("\\none\\a.txt"), "x"));
}

void TestFiles::onlyRegularFilesAreRead_data()
{
    // Each row makes its entry at the given path and says what reading it
    // gives. A device or a pipe opened for reading would never end (zero)
    // or block (a pipe without writer): neither may be opened at all.
    QTest::addColumn<std::function<bool(const QString &)>>("make");
    QTest::addColumn<ReadError>("error");
    // The wrapping in std::function matters: a row's value must have exactly its column's type,
    // and a bare lambda has a type of its own.
    QTest::newRow("link to a regular file is followed") << std::function([](const QString &at) {
        QFile target(at + QStringLiteral(".target"));
        if (!target.open(QIODevice::WriteOnly) || target.write("linked") != 6)
            return false;
        target.close();
        return QFile::link(target.fileName(), at);
    }) << ReadError::None;
    QTest::newRow("link to /dev/zero") << std::function([](const QString &at) { return QFile::link(QStringLiteral("/dev/zero"), at); })
                                       << ReadError::NotRegular;
    QTest::newRow("named pipe") << std::function([](const QString &at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; })
                                << ReadError::NotRegular;
    QTest::newRow("folder") << std::function([](const QString &at) { return QDir().mkdir(at); }) << ReadError::NotRegular;
    // The link's target is never made, so following it ends as for a missing file: Unreadable, not
    // NotRegular.
    QTest::newRow("dangling link") << std::function([](const QString &at) { return QFile::link(at + QStringLiteral(".gone"), at); })
                                   << ReadError::Unreadable;
}

void TestFiles::onlyRegularFilesAreRead()
{
    QFETCH(std::function<bool(const QString &)>, make);
    QFETCH(ReadError, error);
    test::TestRunDir dir;
    const QString path = dir.root() + QStringLiteral("/章.txt");
    QVERIFY(make(path));
    const ReadResult result = readRegularFile(path);
    QCOMPARE(result.error, error);
    // Content is present exactly when there is no error; readFile below must agree with that.
    QCOMPARE(result.content.has_value(), error == ReadError::None);
    if (error == ReadError::None)
        QCOMPARE(*result.content, QByteArray("linked"));
    QCOMPARE(readFile(path).has_value(), error == ReadError::None);
}

void TestFiles::fileAboveTheLimitIsNotRead()
{
    test::TestRunDir dir;
    const QString path = dir.root() + QStringLiteral("/big.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Sparse: no disk is used and nothing is read.
    QVERIFY(file.resize(kMaxReadSize + 1));
    file.close();
    QCOMPARE(readRegularFile(path).error, ReadError::TooLarge);
    QVERIFY(!readFile(path));
    QVERIFY(file.resize(kMaxReadSize));
    // One byte over a limit passed by the caller, which must count in place of the default.
    QCOMPARE(readRegularFile(path, kMaxReadSize - 1).error, ReadError::TooLarge);
    QVERIFY(file.resize(10));
    // The limit is inclusive: 10 bytes pass a limit of 10. The sparse bytes read as zeros.
    QCOMPARE(readRegularFile(path, 10).content, std::optional<QByteArray>(QByteArray(10, '\0')));
}

void TestFiles::writeNeverReplacesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("device");
    QTest::newRow("a folder where the file should be") << QStringLiteral("folder") << false;
    QTest::newRow("a link to /dev/full") << QStringLiteral("full") << true;
    QTest::newRow("a named pipe") << QStringLiteral("pipe") << false;
}

void TestFiles::writeNeverReplacesWhatIsNoFile()
{
    QFETCH(QString, target);
    QFETCH(bool, device);
    test::TestRunDir dir;
    const QString path = dir.root() + u'/' + target;
    // All three entries are made for each row, whichever is the target, so the final count is 3
    // throughout.
    QVERIFY(QDir().mkdir(dir.root() + QStringLiteral("/folder")));
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), dir.root() + QStringLiteral("/full")));
    QVERIFY(::mkfifo(QFile::encodeName(dir.root() + QStringLiteral("/pipe")).constData(), 0600) == 0);
    for (const DirectWrite direct : {DirectWrite::Never, DirectWrite::IfFolderIsReadOnly})
        QVERIFY(!writeFileAtomically(path, "text", direct));
    // Renaming a temporary file over the link's target would have replaced
    // the device; it is still one, and nothing was left beside the target.
    if (device) {
        struct stat st;
        QCOMPARE(::stat("/dev/full", &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
    }
    // Without QDir::System the pipe would be missing from the list.
    QCOMPARE(QDir(dir.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 3);
}

void TestFiles::fileInAReadOnlyFolderIsWrittenInPlaceOnlyWhenAllowed()
{
    // Folder permissions mean nothing to root, and changing them is no test
    // of anything here: a child process that gives up root to "nobody"
    // meets a folder that root made with the usual rights (rwxr-xr-x) and a
    // file in it that anyone may write (made so by the file-creation mask,
    // not by changing any rights).
    if (::geteuid() != 0)
        QSKIP("needs root to hand a folder to another user without changing its rights");
    // The process id keeps runs going on at the same time apart; a leftover under a reused id is
    // removed first.
    const QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/wensi-ro-" + QByteArray::number(::getpid());
    QDir(QFile::decodeName(folder)).removeRecursively();
    const mode_t mask = ::umask(022);
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    ::umask(0);
    const QByteArray file = folder + "/章.txt";
    // Under the mask 022 the mode 0666 would become 0644, and the child could not write the file
    // even in place.
    const int fd = ::open(file.constData(), O_CREAT | O_WRONLY, 0666);
    ::umask(mask);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "old", 3), ssize_t(3));
    ::close(fd);
    // The user is changed in a child because the test process could not become root again
    // afterwards.
    const auto asNobody = [&](DirectWrite direct) {
        const pid_t child = ::fork();
        if (child == 0) {
            // The group goes first: once the user is no longer root, setgid would be refused.
            const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
            // The exit status carries the outcome: 0 written, 1 write refused, 2 root not given
            // up.
            const bool written = dropped && writeFileAtomically(QFile::decodeName(file), "new text", direct);
            ::_exit(!dropped ? 2 : written ? 0 : 1);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        // A child ended by a signal gives -1, which matches no expected status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Refusal is tried first, while the file still holds "old"; each result is read before the
    // next step can change it.
    const int refused = asNobody(DirectWrite::Never);
    const QByteArray afterRefusal = readFile(QFile::decodeName(file)).value_or("?");
    const int allowed = asNobody(DirectWrite::IfFolderIsReadOnly);
    const QByteArray afterFallback = readFile(QFile::decodeName(file)).value_or("?");
    // Removed before the comparisons, since a failing QCOMPARE returns at once and would leave the
    // folder behind.
    QDir(QFile::decodeName(folder)).removeRecursively();
    QCOMPARE(refused, 1);
    QCOMPARE(afterRefusal, QByteArray("old"));
    QCOMPARE(allowed, 0);
    QCOMPARE(afterFallback, QByteArray("new text"));
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
