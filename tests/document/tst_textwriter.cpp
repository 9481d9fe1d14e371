// The text the backups and the automatic save write from: its copy kept in
// pieces, and the writer thread with its queue of one waiting job per kind.
#include "document/chunkedtext.h"
#include "document/textwriter.h"

#include "testrundir.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

using namespace wensi;
using namespace wensi::document;

namespace {

QString escapedCr()
{
    return QString::fromUcs4(&lineends::kEscapedCr, 1);
}

TextWriter::Job job(TextWriter::Kind kind, const QString &path, const QString &text, quint64 tag = 0)
{
    ChunkedText chunked;
    chunked.assign(text);
    TextWriter::Job j;
    j.kind = kind;
    j.path = path;
    j.text = chunked.chunks();
    j.tag = tag;
    return j;
}

} // namespace

class TestTextWriter : public QObject
{
    Q_OBJECT
private slots:
    void chunkedTextFollowsEveryEdit();
    void snapshotIsUntouchedByLaterEdits();
    void backupsHoldTheEditorTextAndSavesTheStyle();
    void burstKeepsTheLatestAndOvertakesOnlyWaitingJobs();
    void failedSaveIsReported();
    void destructionWritesWhatIsQueued();
    void backupsInPiecesEqualTheWholeText();
    void backupsOfALongTextAreSpacedAndTheLastWritten();
    void folderCapDeletesTheOldestOfTheRun_data();
    void folderCapDeletesTheOldestOfTheRun();
    void roomIsMadeBeforeACopyIsWritten();
    void checkComparesTheCopyWithTheText_data();
    void checkComparesTheCopyWithTheText();
};

void TestTextWriter::chunkedTextFollowsEveryEdit()
{
    // Random replacements on a text of several pieces, small and large,
    // across piece borders, against a plain string; the text each takes
    // away read out before it.
    QRandomGenerator random(17);
    QString expected;
    for (int i = 0; i < 5 * ChunkedText::kChunk; ++i)
        expected += QChar(u'一' + i % 97);
    ChunkedText text;
    text.assign(expected);
    for (int round = 0; round < 3000; ++round) {
        const qsizetype position = random.bounded(int(expected.size()) + 1);
        qsizetype removed = 0;
        qsizetype added = 0;
        switch (random.bounded(8)) {
        case 0: removed = random.bounded(3 * ChunkedText::kChunk); break;               // across pieces
        case 1: added = random.bounded(3 * ChunkedText::kChunk); break;                 // splits a piece
        case 2: removed = expected.size() - position; break;                            // to the end
        default: removed = random.bounded(3), added = random.bounded(3); break;         // typing
        }
        removed = std::min(removed, expected.size() - position);
        QString insert;
        for (qsizetype i = 0; i < added; ++i)
            insert += QChar(u'a' + random.bounded(26));
        // What an edit takes away is read out of the pieces first.
        QCOMPARE(text.mid(position, removed), expected.mid(position, removed));
        expected.replace(position, removed, insert);
        text.replace(position, removed, insert);
        QCOMPARE(text.size(), expected.size());
        if (round % 100 == 0 || removed > 2 || added > 2)
            QCOMPARE(text.text(), expected);
        for (const QString &chunk : text.chunks())
            QVERIFY(chunk.size() <= 2 * ChunkedText::kChunk || text.chunks().size() == 1);
    }
    QCOMPARE(text.text(), expected);
}

void TestTextWriter::snapshotIsUntouchedByLaterEdits()
{
    ChunkedText text;
    text.assign(QString(3 * ChunkedText::kChunk, u'x'));
    const QList<QString> snapshot = text.chunks();
    text.replace(ChunkedText::kChunk + 5, 3, u"天下");
    text.replace(0, 0, u"头");
    QCOMPARE(ChunkedText::join(snapshot), QString(3 * ChunkedText::kChunk, u'x'));
    QCOMPARE(text.text(), QStringLiteral("头") + QString(ChunkedText::kChunk + 5, u'x') + QStringLiteral("天下") + QString(2 * ChunkedText::kChunk - 8, u'x'));
}

void TestTextWriter::backupsHoldTheEditorTextAndSavesTheStyle()
{
    test::TestRunDir dir;
    // The raw editor text: a paragraph end and a CR kept as a character.
    const QString raw = QStringLiteral("天\u2029下") + escapedCr();
    TextWriter writer;
    writer.submit(job(TextWriter::Kind::Backup, dir.root() + QStringLiteral("/0.txt"), raw));
    TextWriter::Job save = job(TextWriter::Kind::Save, dir.root() + QStringLiteral("/章.txt"), raw);
    save.style = lineends::Style::Lf;
    writer.submit(save);
    writer.flush();
    QCOMPARE(dir.get("/0.txt"), encode(QStringLiteral("天\r\n下\r")));
    QCOMPARE(dir.get("/\xd5\xc2.txt"), encode(QStringLiteral("天\n下\r")));
    QCOMPARE(writer.takeResults().size(), 2);
    QVERIFY(writer.takeResults().isEmpty());
}

void TestTextWriter::burstKeepsTheLatestAndOvertakesOnlyWaitingJobs()
{
    test::TestRunDir dir;
    // Large enough that the writer falls behind a burst of keystrokes.
    const QString base(2 * 1024 * 1024, u'字');
    TextWriter writer;
    const int burst = 40;
    for (int k = 0; k < burst; ++k)
        writer.submit(job(TextWriter::Kind::Backup, dir.root() + QStringLiteral("/%1.txt").arg(k), base + QString::number(k), k));
    // A save waiting behind the backups is no backup: it is not overtaken.
    writer.submit(job(TextWriter::Kind::Save, dir.root() + QStringLiteral("/save.txt"), QStringLiteral("saved"), 100));
    writer.flush();
    const QList<TextWriter::Result> results = writer.takeResults();
    QSet<quint64> tags;
    int overtaken = 0;
    for (const TextWriter::Result &r : results) {
        QVERIFY2(!tags.contains(r.tag), "one result per job");
        tags.insert(r.tag);
        QVERIFY(r.outcome != TextWriter::Outcome::Failed);
        const QString path = r.kind == TextWriter::Kind::Save ? QStringLiteral("/save.txt") : QStringLiteral("/%1.txt").arg(r.tag);
        QCOMPARE(QFile::exists(dir.root() + path), r.outcome == TextWriter::Outcome::Written);
        overtaken += r.outcome == TextWriter::Outcome::Overtaken;
    }
    QCOMPARE(tags.size(), burst + 1);
    QVERIFY2(overtaken > 0, "the burst outran the writer");
    // The latest text is always written.
    QCOMPARE(dir.get("/" + QByteArray::number(burst - 1) + ".txt"), encode(base + QString::number(burst - 1)));
    QCOMPARE(dir.get("/save.txt"), QByteArray("saved"));
}

void TestTextWriter::failedSaveIsReported()
{
    test::TestRunDir dir;
    QVERIFY(dir.makeFolder("/folder.txt"));
    TextWriter writer;
    writer.submit(job(TextWriter::Kind::Save, dir.root() + QStringLiteral("/folder.txt"), QStringLiteral("x"), 7));
    writer.flush();
    const QList<TextWriter::Result> results = writer.takeResults();
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().tag, quint64(7));
    QCOMPARE(results.first().outcome, TextWriter::Outcome::Failed);
}

void TestTextWriter::destructionWritesWhatIsQueued()
{
    test::TestRunDir dir;
    const QString text(4 * 1024 * 1024, u'末');
    {
        TextWriter writer;
        writer.submit(job(TextWriter::Kind::Backup, dir.root() + QStringLiteral("/first.txt"), text));
        writer.submit(job(TextWriter::Kind::Save, dir.root() + QStringLiteral("/last.txt"), text));
    }
    QCOMPARE(dir.get("/last.txt").size(), 8 * 1024 * 1024);
}

void TestTextWriter::backupsInPiecesEqualTheWholeText()
{
    // Edits near the borders of the pieces, with characters that take two
    // positions and line ends of two characters cut by a border: the
    // backup, made of the pieces kept from the last one and the changed
    // ones encoded again, is the whole text encoded.
    test::TestRunDir dir;
    QRandomGenerator random(7);
    ChunkedText text;
    text.assign(QString(3 * ChunkedText::kChunk, u'字'));
    const QStringList pieces = {escapedCr(), QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\U0001F600"),
                                QStringLiteral("\u2029"), QStringLiteral("ab"), QStringLiteral("丂")};
    TextWriter writer;
    const QString path = dir.root() + QStringLiteral("/b.txt");
    for (int step = 0; step < 120; ++step) {
        qsizetype border = 0;
        const qsizetype chosen = random.bounded(int(text.chunks().size()));
        for (qsizetype i = 0; i < chosen; ++i)
            border += text.chunks().at(i).size();
        const qsizetype at = qBound<qsizetype>(0, border + random.bounded(5) - 2, text.size());
        if (random.bounded(4) == 0)
            text.replace(at, 1 + random.bounded(3), QString());
        else
            text.replace(at, 0, pieces.at(random.bounded(int(pieces.size()))));
        TextWriter::Job j;
        j.path = path;
        j.text = text.chunks();
        writer.submit(j);
        writer.flush();
        QCOMPARE(dir.get("/b.txt"), lineends::fromEditor(text.text(), lineends::Style::CrLf));
    }
}

void TestTextWriter::backupsOfALongTextAreSpacedAndTheLastWritten()
{
    test::TestRunDir dir;
    TextWriter writer;
    TextWriter::BackupLimits limits;
    limits.bytesPerSecond = 1024 * 1024;
    limits.pause = std::chrono::milliseconds(300);
    writer.setBackupLimits(limits);
    // 800 KB a copy: one copy every 0.8 s at most while typing goes on.
    ChunkedText text;
    text.assign(QString(400 * 1024, u'字'));
    const int keys = 30;
    for (int k = 0; k < keys; ++k) {
        text.replace(k, 0, QStringLiteral("a"));
        TextWriter::Job j;
        j.path = dir.root() + QStringLiteral("/%1.txt").arg(k);
        j.text = text.chunks();
        j.tag = quint64(k);
        writer.submit(j);
        // The first copy is written at once; on a busy machine the writer's
        // thread (behind the others) may need more than a key's time to start.
        if (k == 0)
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.root() + QStringLiteral("/0.txt")), 5000);
        QTest::qWait(10);
    }
    // Without a flush: the pause brings the last change to the disk.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.root() + QStringLiteral("/%1.txt").arg(keys - 1)), 5000);
    QCOMPARE(dir.get("/" + QByteArray::number(keys - 1) + ".txt"), lineends::fromEditor(text.text(), lineends::Style::CrLf));
    int written = 0;
    for (const TextWriter::Result &r : writer.takeResults())
        written += r.outcome == TextWriter::Outcome::Written;
    QVERIFY(QFile::exists(dir.root() + QStringLiteral("/0.txt")));
    QVERIFY2(written < keys / 3, qPrintable(QString::number(written)));
}

void TestTextWriter::folderCapDeletesTheOldestOfTheRun_data()
{
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<QList<int>>("kept");
    // Five backups of 100 bytes each.
    QTest::newRow("room for all") << qint64(500) << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("room for two and a half") << qint64(250) << QList<int>{3, 4};
    QTest::newRow("no room for one: the latest stays") << qint64(10) << QList<int>{4};
}

void TestTextWriter::folderCapDeletesTheOldestOfTheRun()
{
    QFETCH(qint64, cap);
    QFETCH(QList<int>, kept);
    test::TestRunDir dir;
    // A file of an older run in the same folder is not this run's to delete.
    QVERIFY(dir.put("/9.txt", "older run"));
    TextWriter writer;
    TextWriter::BackupLimits limits;
    limits.folderCap = cap;
    writer.setBackupLimits(limits);
    for (int k = 0; k < 5; ++k) {
        writer.submit(job(TextWriter::Kind::Backup, dir.root() + QStringLiteral("/%1.txt").arg(k), QString(100, QChar(u'a' + k))));
        writer.flush();
    }
    for (int k = 0; k < 5; ++k)
        QCOMPARE(QFile::exists(dir.root() + QStringLiteral("/%1.txt").arg(k)), kept.contains(k));
    QCOMPARE(dir.get("/4.txt"), QByteArray(100, 'e'));
    QCOMPARE(dir.get("/9.txt"), QByteArray("older run"));
}

void TestTextWriter::roomIsMadeBeforeACopyIsWritten()
{
    // The folder stays within its cap while a copy is being written: the
    // oldest goes before the new copy is written (seen here through a copy
    // that cannot be written, its name taken by a folder), and the newest
    // stays whatever becomes of the new one.
    test::TestRunDir dir;
    QVERIFY(QDir().mkpath(dir.root() + QStringLiteral("/2.txt")));
    TextWriter writer;
    TextWriter::BackupLimits limits;
    limits.folderCap = 250;
    writer.setBackupLimits(limits);
    for (int k = 0; k < 3; ++k) {
        writer.submit(job(TextWriter::Kind::Backup, dir.root() + QStringLiteral("/%1.txt").arg(k), QString(100, QChar(u'a' + k))));
        writer.flush();
    }
    QVERIFY(!QFile::exists(dir.root() + QStringLiteral("/0.txt")));
    QCOMPARE(dir.get("/1.txt"), QByteArray(100, 'b'));
}

void TestTextWriter::checkComparesTheCopyWithTheText_data()
{
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("same");
    const QString pieces(3 * ChunkedText::kChunk + 5, QChar(u'字'));
    QTest::newRow("the same, in several pieces") << pieces << pieces << true;
    QTest::newRow("one character apart in the last piece") << pieces << QString(pieces).replace(pieces.size() - 2, 1, u'文') << false;
    QTest::newRow("text longer") << pieces << pieces + u'a' << false;
    QTest::newRow("text shorter") << pieces << pieces.chopped(1) << false;
    QTest::newRow("both empty") << QString() << QString() << true;
}

void TestTextWriter::checkComparesTheCopyWithTheText()
{
    QFETCH(QString, copy);
    QFETCH(QString, text);
    QFETCH(bool, same);
    TextWriter writer;
    TextWriter::Job check = job(TextWriter::Kind::Check, QString(), copy, 7);
    check.reference = text;
    writer.submit(std::move(check));
    writer.flush();
    const QList<TextWriter::Result> results = writer.takeResults();
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().tag, quint64(7));
    QCOMPARE(results.first().outcome, same ? TextWriter::Outcome::Written : TextWriter::Outcome::Failed);
}

QTEST_GUILESS_MAIN(TestTextWriter)
#include "tst_textwriter.moc"
