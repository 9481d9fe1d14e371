/*
 * Builds small archives with libzip, unpacks them into a temporary folder and compares both the
 * result record and the files found on disk. writeArchive stores names as raw bytes,
 * clearUtf8Flags then patches the finished file where libzip's own flag would spoil the case, and
 * filesBelow lists what the unpacking left. Each test has its own temporary folder and creates the
 * target folder before it calls unpackArchive.
 */
#include "cloud/unpack.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <sys/stat.h>

using namespace wensi::cloud;

namespace {

// One archive member to write. For a link, data holds the target path; a name ending in "/" makes
// a folder.
struct Entry
{
    QByteArray name; // raw bytes as stored
    QByteArray data;
    bool link = false;
    bool utf8 = false; // stored with the UTF-8 flag
};

// Writes an archive with raw (GBK) entry names.
bool writeArchive(const QString &path, const QList<Entry> &entries)
{
    int error = 0;
    // ZIP_TRUNCATE starts from an empty archive even if the file exists.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const Entry &e : entries) {
        // The last argument 0 means that libzip neither copies nor frees the data. It reads the
        // buffer only in zip_close, so the entries must live until then.
        zip_source_t *source = zip_source_buffer(zip, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t index = zip_file_add(zip, e.name.constData(), source,
                                                 (e.utf8 ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_RAW) | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // The archive owns the source only after a successful add; on failure it has to be
            // freed here. zip_discard then drops the archive without writing it.
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        // Unix keeps the file mode in the upper 16 bits of the external attributes, hence the
        // shift. The S_IFLNK type is what makes the entry a link.
        if (e.link)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // The file is written only here, so this result tells whether the archive exists.
    return zip_close(zip) == 0;
}

// The general purpose flags of the first central directory entry.
int firstEntryFlags(const QString &archive)
{
    QFile f(archive);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    // This signature starts a central directory header; its flags are the two bytes at offset 8,
    // low byte first.
    const qsizetype at = bytes.indexOf("PK\x01\x02");
    // Both flag bytes, at 8 and 9, must lie inside the file.
    if (at < 0 || at + 10 > bytes.size())
        return -1;
    // Bytes 00 08 give 0x0800, which is bit 11, the UTF-8 flag.
    return quint8(bytes.at(at + 8)) | quint8(bytes.at(at + 9)) << 8;
}

// Clears the UTF-8 flag of every entry, as a Windows archiver that writes
// GBK leaves it (libzip flags names that happen to be valid UTF-8).
bool clearUtf8Flags(const QString &archive)
{
    QFile f(archive);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    // Bit 11 is 0x08 in the high flag byte, at offset 7 of a local header and 9 of a central one.
    // Both are changed so that the two headers of an entry agree. The search looks at raw bytes,
    // so the entry data must not contain a signature.
    for (const auto &[signature, offset] : {std::pair<QByteArray, int>{"PK\x03\x04", 7}, {"PK\x01\x02", 9}}) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4))
            bytes[at + offset] = char(quint8(bytes.at(at + offset)) & ~0x08);
    }
    // The length has not changed, so writing from the start replaces the whole file.
    f.seek(0);
    return f.write(bytes) == bytes.size();
}

QStringList filesBelow(const QString &root)
{
    QStringList found;
    // System and Hidden make dangling links and dot files count as well; without them a stray link
    // could be missed. Folders are not listed.
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

} // namespace

class TestUnpack : public QObject
{
    Q_OBJECT
private slots:
    void writesFilesUnderGbkNames()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("p.zip"));
        // 开篇 = bf aa c6 aa; and/&人名-&.m with 人名 = c8 cb c3 fb
        QVERIFY(writeArchive(archive, {{"\xbf\xaa\xc6\xaa.txt", "t1"}, {"and/&\xc8\xcb\xc3\xfb-&.m", "s=1"}, {"empty/", ""}}));
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        QList<int> progress;
        const UnpackResult r = unpackArchive(archive, out, {}, [&](int done, int) { progress << done; });
        // Progress counts entries, the folder included, and so reaches 3, while written counts
        // only the two files.
        QCOMPARE(r.outcome, UnpackOutcome::Done);
        QCOMPARE(r.written, 2);
        QCOMPARE(progress, (QList<int>{1, 2, 3}));
        QFile f(out + QStringLiteral("/开篇.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("t1"));
        QVERIFY(QFile::exists(out + QStringLiteral("/and/&人名-&.m")));
        QVERIFY(QFileInfo(out + QStringLiteral("/empty")).isDir());
    }

    // A name flagged UTF-8 (bit 11) is UTF-8; any other is GBK, even when
    // its bytes happen to be UTF-8 too.
    void namesByTheirFlag_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("expected");
        QTest::newRow("utf-8 flagged") << QByteArray("\xe5\xbc\x80\xe7\xaf\x87/\xe4\xba\xba\xe5\x90\x8d.txt") << true
                                       << QStringLiteral("开篇/人名.txt");
        QTest::newRow("gbk") << QByteArray("\xbf\xaa\xc6\xaa/\xc8\xcb\xc3\xfb.txt") << false << QStringLiteral("开篇/人名.txt");
        // c3 a9 is 茅 in GBK and é in UTF-8.
        QTest::newRow("gbk that reads as utf-8") << QByteArray("\xc3\xa9.txt") << false << QStringLiteral("茅.txt");
    }
    void namesByTheirFlag()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, utf8);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("p.zip"));
        QVERIFY(writeArchive(archive, {{name, "t", false, utf8}}));
        if (!utf8)
            QVERIFY(clearUtf8Flags(archive));
        // Makes sure that the archive really carries the flag the row is about; libzip would
        // otherwise flag c3 a9 by itself and the row would test the wrong case.
        QCOMPARE(bool(firstEntryFlags(archive) & 0x800), utf8);
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        const UnpackResult r = unpackArchive(archive, out);
        QCOMPARE(r.outcome, UnpackOutcome::Done);
        QCOMPARE(filesBelow(out), QStringList{expected});
    }

    void refusesEntriesThatLeaveTheFolder_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("link");
        QTest::newRow("parent") << QByteArray("../evil.txt") << false;
        QTest::newRow("deep parent") << QByteArray("a/../../evil.txt") << false;
        // Backslashes count as separators here, although a Unix file system would take them as
        // part of the name.
        QTest::newRow("backslash parent") << QByteArray("a\\..\\..\\evil.txt") << false;
        QTest::newRow("absolute") << QByteArray("/tmp/evil.txt") << false;
        QTest::newRow("drive") << QByteArray("C:evil.txt") << false;
        // The name is harmless; the entry is refused for being a link.
        QTest::newRow("link") << QByteArray("evil.txt") << true;
    }
    void refusesEntriesThatLeaveTheFolder()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, link);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("p.zip"));
        // The good second entry shows that a refused one is skipped and the unpacking goes on to
        // Done.
        QVERIFY(writeArchive(archive, {{name, link ? QByteArray("/etc/passwd") : QByteArray("x"), link}, {"ok.txt", "ok"}}));
        // Two levels deep, so that "../evil.txt" would land in "a", still below the folder that is
        // listed at the end.
        const QString out = dir.filePath(QStringLiteral("a/b"));
        QDir().mkpath(out);
        const UnpackResult r = unpackArchive(archive, out);
        QCOMPARE(r.outcome, UnpackOutcome::Done);
        QCOMPARE(r.refused, 1);
        // Nothing anywhere but the one good file, inside.
        QCOMPARE(filesBelow(dir.path()), (QStringList{QStringLiteral("a/b/ok.txt"), QStringLiteral("p.zip")}));
    }

    void refusesArchivesBeyondTheLimit()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("bomb.zip"));
        // Zeros pack to almost nothing and would expand to 3 MB.
        QVERIFY(writeArchive(archive, {{"a.txt", QByteArray(1024 * 1024, '\0')}, {"b.txt", QByteArray(2 * 1024 * 1024, '\0')}}));
        QVERIFY(QFileInfo(archive).size() < 100000);
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        UnpackLimits limits;
        // Leaves ten bytes over after a.txt, and b.txt needs 2 MB. Not even a.txt may remain in
        // the folder afterwards.
        limits.totalBytes = 1024 * 1024 + 10;
        QCOMPARE(unpackArchive(archive, out, limits).outcome, UnpackOutcome::TooLarge);
        QVERIFY(filesBelow(out).isEmpty());
    }

    // A cancelled unpack stops within the entry it is writing and leaves no
    // part of it.
    void cancelled()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("p.zip"));
        QVERIFY(writeArchive(archive, {{"a.txt", QByteArray(200000, 'a')}}));
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        // Already set before the call, so the first look at it stops the work. The limits hold
        // only its address, so it must outlive the call.
        const std::atomic_bool stop = true;
        UnpackLimits limits;
        limits.cancelled = &stop;
        QCOMPARE(unpackArchive(archive, out, limits).outcome, UnpackOutcome::Cancelled);
        QVERIFY(filesBelow(out).isEmpty());
    }

    void notAnArchive_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("error page") << QByteArray("<!DOCTYPE html><html>404</html>");
        QTest::newRow("empty") << QByteArray();
        // The start of a local header and nothing more. The length is given because the bytes
        // contain zeros, where a plain string would end.
        QTest::newRow("cut short") << QByteArray("PK\x03\x04\x14\x00\x00\x00", 8);
    }
    void notAnArchive()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("xu.tmp"));
        QFile f(archive);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Flushes the bytes to disk before the unpacker opens the same file.
        f.close();
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        QCOMPARE(unpackArchive(archive, out).outcome, UnpackOutcome::NotAnArchive);
        QVERIFY(filesBelow(out).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUnpack)
#include "tst_unpack.moc"
