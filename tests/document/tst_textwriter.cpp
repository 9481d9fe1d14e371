// The text the backups and the automatic save write from: its copy kept in
// pieces, and the writer thread with its queue of one waiting job per kind.
#include "document/chunkedtext.h"
#include "document/textwriter.h"

#include "testrundir.h"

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

QTEST_GUILESS_MAIN(TestTextWriter)
#include "tst_textwriter.moc"
