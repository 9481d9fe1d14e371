// Snapshots on disk: kept, listed by chapter newest first, read back byte
// for byte, removed, following a renamed chapter; an index that cannot be
// written leaves nothing behind; the backup rotation never reaches them.
#include "document/backups.h"
#include "revisions/snapshots.h"
#include "testrundir.h"

#include <QFile>
#include <QTest>

using namespace wensi;
using namespace wensi::revisions;

// A SnapshotStore on a fresh run directory takes texts for a chapter, and the tests check what it
// lists, what it reads back and which files lie in its folder. Each snapshot is a text file named
// by its id plus an entry in the index suoyin.ini, and the two have to stay in step when one is
// taken or removed. Most tests go through the store alone; some damage or replace the index by
// hand to see what is left.
class TstSnapshots : public QObject
{
    Q_OBJECT

private slots:
    void keptAndListedByChapter();
    void namesAndTextsRoundTrip_data();
    void namesAndTextsRoundTrip();
    void removeTakesIndexEntryAndFile();
    void followRenamedChapter();
    void failedWriteLeavesNothing();
    void damagedIndexKeepsWhatItCan();
    void survivesTwentyRotations();
};

namespace {

// Chapters are known by their path as GBK bytes, and these bytes are what of() matches.
const Gbk kChapter = encode(u"/书/第一章.txt"_qs);
const Gbk kOther = encode(u"/书/第二章.txt"_qs);

// The seconds and milliseconds are fixed and not zero, so they can be seen in the id: at(3) gives
// 20261214-210305-123.
QDateTime at(int minute)
{
    return QDateTime(QDate(2026, 12, 14), QTime(21, minute, 5, 123));
}

} // namespace

void TstSnapshots::keptAndListedByChapter()
{
    test::TestRunDir dir;
    SnapshotStore store(dir.runDir());
    QVERIFY(store.take(kChapter, u"初稿"_qs, encode(u"天下无双"_qs), at(1)));
    QVERIFY(store.take(kOther, u"别章"_qs, encode(u"别的"_qs), at(2)));
    const auto second = store.take(kChapter, u"改稿"_qs, encode(u"天下 无双\r\n剑"_qs), at(3));
    QVERIFY(second);
    QCOMPARE(second->id, QByteArray("20261214-210305-123"));
    // The milliseconds are only in the id; the time of the snapshot is cut to whole seconds.
    QCOMPARE(second->time, QDateTime(QDate(2026, 12, 14), QTime(21, 3, 5)));
    // The writing count: the space does not count, the line end once.
    QCOMPARE(second->characters, 6);

    // Taken in the order of minutes 1 and 3, listed the other way round, without the other
    // chapter's snapshot between them.
    const QList<Snapshot> listed = store.of(kChapter);
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed.at(0).name, u"改稿"_qs);
    QCOMPARE(listed.at(1).name, u"初稿"_qs);
    QCOMPARE(store.of(kOther).size(), 1);
    QVERIFY(store.of(encode(u"/书/第三章.txt"_qs)).isEmpty());
    // A plain GBK file each, named by the time.
    QCOMPARE(dir.get("\\db\\kuaizhao\\20261214-210105-123.txt"), encode(u"天下无双"_qs));

    // Two within the same millisecond get names of their own.
    const auto third = store.take(kChapter, u"再存"_qs, encode(u"x"_qs), at(3));
    QVERIFY(third);
    QCOMPARE(third->id, QByteArray("20261214-210305-123-2"));
    // The later snapshot with the suffix -2 must not have overwritten the text of the earlier one.
    QCOMPARE(store.text(second->id), std::optional<Gbk>(encode(u"天下 无双\r\n剑"_qs)));
}

void TstSnapshots::namesAndTextsRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("chapter");
    QTest::addColumn<QByteArray>("text");
    // The second bytes of these two-byte characters are the same as ASCII brackets and backslash.
    // An index read byte by byte could take them for the start or end of a section.
    QTest::newRow("trail bytes ] [ \\ in the name and path")
        << u"乚乕乗]=[x"_qs << QByteArray("/w/\x81\x5d\x81\x5b.txt") << QByteArray("\x81\x5c\x81\x5d");
    QTest::newRow("line ends in the name become spaces") << u"一\r\n二"_qs << kChapter << QByteArray("a\r\nb");
    QTest::newRow("bytes that are no character") << u"坏"_qs << kChapter << QByteArray("\xff\x80\x00\x81", 4);
    // An empty text has to come back as a value that is empty, not as no value, which would mean
    // that the snapshot is missing.
    QTest::newRow("empty text") << u"空"_qs << kChapter << QByteArray();
}

void TstSnapshots::namesAndTextsRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, chapter);
    QFETCH(QByteArray, text);
    test::TestRunDir dir;
    SnapshotStore store(dir.runDir());
    const auto taken = store.take(chapter, name, text, at(1));
    QVERIFY(taken);
    const QList<Snapshot> listed = store.of(chapter);
    QCOMPARE(listed.size(), 1);
    QString expected = name;
    // Each of the two characters becomes a space of its own, so a CR LF in the name is read back
    // as two spaces.
    expected.replace(u'\r', u' ').replace(u'\n', u' ');
    QCOMPARE(listed.at(0).name, expected);
    QCOMPARE(listed.at(0).chapter, chapter);
    QCOMPARE(store.text(taken->id), std::optional<Gbk>(text));
}

void TstSnapshots::removeTakesIndexEntryAndFile()
{
    test::TestRunDir dir;
    SnapshotStore store(dir.runDir());
    const auto first = store.take(kChapter, u"一"_qs, "1", at(1));
    const auto second = store.take(kChapter, u"二"_qs, "2", at(2));
    QVERIFY(store.remove(first->id));
    QCOMPARE(store.of(kChapter).size(), 1);
    QCOMPARE(store.of(kChapter).at(0).id, second->id);
    // The index entry is gone by now; this checks the file itself. The path is joined without a
    // separator, so folder() has to end with one.
    QVERIFY(!QFile::exists(store.folder() + QString::fromLatin1(first->id) + u".txt"_qs));
    // A second removal of the same id finds nothing and reports failure.
    QVERIFY(!store.remove(first->id));
    // An id is never a path.
    QVERIFY(!store.text("../../etc/passwd"));
}

void TstSnapshots::followRenamedChapter()
{
    test::TestRunDir dir;
    SnapshotStore store(dir.runDir());
    store.take(kChapter, u"一"_qs, "1", at(1));
    store.take(kOther, u"二"_qs, "2", at(2));
    const Gbk renamed = encode(u"/书/第一章（改名）.txt"_qs);
    // Only entries with exactly the old path move. The snapshot of the other chapter is there to
    // show that it keeps its own.
    QVERIFY(store.follow(kChapter, renamed));
    QVERIFY(store.of(kChapter).isEmpty());
    QCOMPARE(store.of(renamed).size(), 1);
    QCOMPARE(store.of(kOther).size(), 1);
}

void TstSnapshots::failedWriteLeavesNothing()
{
    test::TestRunDir dir;
    SnapshotStore store(dir.runDir());
    QVERIFY(store.take(kChapter, u"一"_qs, "1", at(1)));
    // A folder where the index should be: no rename can replace it.
    QVERIFY(QFile::remove(dir.path("\\db\\kuaizhao\\suoyin.ini")));
    // The first take() has already created the index, so it has to be removed before a folder can
    // take its name.
    QVERIFY(dir.makeFolder("\\db\\kuaizhao\\suoyin.ini"));
    QVERIFY(!store.take(kChapter, u"二"_qs, "2", at(2)));
    // The text of the failed snapshot is gone again, while the earlier one's file stays although
    // its index was lost.
    QCOMPARE(QDir(store.folder()).entryList({u"*.txt"_qs}), QStringList{u"20261214-210105-123.txt"_qs});
}

void TstSnapshots::damagedIndexKeepsWhatItCan()
{
    test::TestRunDir dir;
    // Only the first section is whole. The second has a path as its id, the third has no time, and
    // the last header is cut off. No text files are put beside the index, so listing must not
    // depend on them.
    dir.put("\\db\\kuaizhao\\suoyin.ini", "[20261214-210105-123]\r\nname=ok\r\ntime=2026-12-14 21:01:05\r\nchapter=/a.txt\r\n"
                                          "characters=3\r\n\r\n[../x]\r\nname=bad id\r\ntime=2026-12-14 21:02:05\r\n"
                                          "[20261214-210305-000]\r\nname=no time\r\n\x01\xff garbage\r\n[20261214");
    SnapshotStore store(dir.runDir());
    const QList<Snapshot> all = store.all();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.at(0).name, u"ok"_qs);
    QCOMPARE(all.at(0).characters, 3);
}

void TstSnapshots::survivesTwentyRotations()
{
    test::TestRunDir dir;
    SnapshotStore store(dir.runDir());
    const auto kept = store.take(kChapter, u"留存"_qs, encode(u"不会被轮换删除"_qs), at(1));
    document::Backups backups(dir.runDir());
    // Each run moves to the next backup folder, writes three backups and then resets that folder.
    // Backups lie under \db\bei and snapshots under \db\kuaizhao, so the resets must not touch the
    // snapshot taken before.
    for (int run = 0; run < 20; ++run) {
        const int folder = backups.advanceRotation();
        for (int i = 0; i < 3; ++i)
            QVERIFY(backups.write(encode(u"备份"_qs)));
        QVERIFY(backups.reset(folder));
    }
    QCOMPARE(store.of(kChapter).size(), 1);
    QCOMPARE(store.text(kept->id), std::optional<Gbk>(encode(u"不会被轮换删除"_qs)));
}

QTEST_GUILESS_MAIN(TstSnapshots)
#include "tst_snapshots.moc"
