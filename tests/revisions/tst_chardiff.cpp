// The character comparison: exact changes and counts on small texts, and on
// random texts a script that really turns the older text into the newer one
// and is no longer than the edits that made it.
#include "revisions/chardiff.h"

#include <QRandomGenerator>
#include <QTest>

using namespace wensi;
using namespace wensi::revisions;

// Pairs of texts go through compare(), and the Comparison that comes back is judged in two ways:
// against changes and counts written out by hand, and by replaying its changes over the older text
// with applied(), which must give the newer one. The larger texts come from randomText() or a
// loop. Positions and lengths are in UTF-16 units, while added and removed count characters
// without spaces and paragraph ends, so the two measures can differ.
class TstCharDiff : public QObject
{
    Q_OBJECT

private slots:
    void exactChanges_data();
    void exactChanges();
    void scriptTurnsOlderIntoNewer_data();
    void scriptTurnsOlderIntoNewer();
    void textsWithNothingInCommonStayQuick();
};

namespace {

// Copies the older text up to each change, puts in the newer piece and skips what was removed; the
// tail follows the last change. This relies on changes that are sorted by olderPos and do not
// overlap, since at only moves forward.
QString applied(const QString &older, const QString &newer, const Comparison &comparison)
{
    QString out;
    qsizetype at = 0;
    for (const Change &c : comparison.changes) {
        out += older.mid(at, c.olderPos - at);
        out += newer.mid(c.newerPos, c.newerLength);
        at = c.olderPos + c.olderLength;
    }
    out += older.mid(at);
    return out;
}

// About one character in 40 is a paragraph end. The others come from the first alphabet code
// points at 0x4E00, so a small alphabet makes many accidental matches. Each is a single UTF-16
// unit, so an edit can cut anywhere without splitting a character.
QString randomText(QRandomGenerator &random, int length, int alphabet)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += (random.bounded(40) == 0) ? QChar(u'\n') : QChar(char16_t(0x4E00 + random.bounded(alphabet)));
    return text;
}

} // namespace

void TstCharDiff::exactChanges_data()
{
    QTest::addColumn<QString>("older");
    QTest::addColumn<QString>("newer");
    QTest::addColumn<QList<Change>>("changes");
    QTest::addColumn<qsizetype>("added");
    QTest::addColumn<qsizetype>("removed");

    QTest::newRow("same text: nothing") << u"天下无双\n剑气"_qs << u"天下无双\n剑气"_qs << QList<Change>{} << qsizetype(0) << qsizetype(0);
    QTest::newRow("both empty") << QString() << QString() << QList<Change>{} << qsizetype(0) << qsizetype(0);
    // A Change reads olderPos, olderLength, newerPos, newerLength: here nothing is taken at 1 and
    // two units come in at 1.
    QTest::newRow("characters added inside a sentence")
        << u"他走进了房间。"_qs << u"他慢慢走进了房间。"_qs << QList<Change>{{1, 0, 1, 2}} << qsizetype(2) << qsizetype(0);
    QTest::newRow("characters removed")
        << u"他慢慢走进了房间。"_qs << u"他走进了房间。"_qs << QList<Change>{{1, 2, 1, 0}} << qsizetype(0) << qsizetype(2);
    QTest::newRow("one character replaced by two")
        << u"天下无双"_qs << u"天上人间无双"_qs << QList<Change>{{1, 1, 1, 3}} << qsizetype(3) << qsizetype(1);
    // Both paragraphs begin with the same character, so the insertion could also sit at 4. The
    // expected one is at 5, after the longest common start: four units, of which the paragraph end
    // is not counted, giving 3.
    QTest::newRow("a paragraph inserted between two")
        << u"第一段\n第三段"_qs << u"第一段\n第二段\n第三段"_qs << QList<Change>{{5, 0, 5, 4}} << qsizetype(3) << qsizetype(0);
    // The second change is at 10, the end of the older text, but at 9 in the newer one, because
    // one character was removed before it.
    QTest::newRow("two paragraphs edited, one kept between")
        << u"甲乙丙\n不变\n丁戊己"_qs << u"甲丙\n不变\n丁戊己庚"_qs << QList<Change>{{1, 1, 1, 0}, {10, 0, 9, 1}} << qsizetype(1)
        << qsizetype(1);
    QTest::newRow("spaces and paragraph ends do not count")
        << u"天下"_qs << u"天 \n\u3000下"_qs << QList<Change>{{1, 0, 1, 3}} << qsizetype(0) << qsizetype(0);
    QTest::newRow("a four-byte character counts once, positions in UTF-16")
        << u"笑"_qs << u"笑😀哈"_qs << QList<Change>{{1, 0, 1, 3}} << qsizetype(2) << qsizetype(0);
    QTest::newRow("everything replaced")
        << u"春眠不觉晓"_qs << u"处处闻啼鸟"_qs << QList<Change>{{0, 5, 0, 5}} << qsizetype(5) << qsizetype(5);
    QTest::newRow("from nothing") << QString() << u"开篇"_qs << QList<Change>{{0, 0, 0, 2}} << qsizetype(2) << qsizetype(0);
}

void TstCharDiff::exactChanges()
{
    QFETCH(QString, older);
    QFETCH(QString, newer);
    QFETCH(QList<Change>, changes);
    QFETCH(qsizetype, added);
    QFETCH(qsizetype, removed);
    const Comparison result = compare(older, newer);
    QCOMPARE(result.changes, changes);
    QCOMPARE(result.added, added);
    QCOMPARE(result.removed, removed);
    QCOMPARE(applied(older, newer, result), newer);
}

void TstCharDiff::scriptTurnsOlderIntoNewer_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("edits");
    QTest::addColumn<int>("alphabet");
    QTest::newRow("short, few characters: many equal runs") << 300 << 12 << 4;
    QTest::newRow("a chapter, scattered edits") << 20000 << 60 << 3000;
    QTest::newRow("edits that take and make paragraph ends") << 5000 << 200 << 50;
}

void TstCharDiff::scriptTurnsOlderIntoNewer()
{
    QFETCH(int, length);
    QFETCH(int, edits);
    QFETCH(int, alphabet);
    // The fixed seed makes a failure repeatable. The generator runs on through the rounds, so each
    // round gets other texts.
    QRandomGenerator random(20261214);
    for (int round = 0; round < 3; ++round) {
        const QString older = randomText(random, length, alphabet);
        QString newer = older;
        // Each edit removes and adds at most 5 characters: the comparison's
        // script can be no longer than the edits together.
        qsizetype planted = 0;
        for (int e = 0; e < edits; ++e) {
            // bounded() needs a size above zero. A row must therefore keep length above five times
            // its edits: 300 characters with 12 edits cannot fall below 240.
            const int at = int(random.bounded(newer.size()));
            // Cut to what is left of the text, so that planted counts only real removals: at 298
            // of 300, a draw of 5 takes 2.
            const int gone = std::min(int(random.bounded(6)), int(newer.size()) - at);
            const QString came = randomText(random, int(random.bounded(6)), alphabet);
            newer.replace(at, gone, came);
            planted += gone + came.size();
        }
        const Comparison result = compare(older, newer);
        QCOMPARE(applied(older, newer, result), newer);
        qsizetype script = 0;
        for (const Change &c : result.changes)
            script += c.olderLength + c.newerLength;
        QVERIFY2(script <= planted, qPrintable(QStringLiteral("%1 > %2").arg(script).arg(planted)));
        // At least one kept character must lie between neighbouring changes. After a change at 1
        // that removes 1, the next may start at 3 but not at 2.
        for (qsizetype i = 1; i < result.changes.size(); ++i)
            QVERIFY(result.changes.at(i).olderPos > result.changes.at(i - 1).olderPos + result.changes.at(i - 1).olderLength);
    }
}

void TstCharDiff::textsWithNothingInCommonStayQuick()
{
    // Two long paragraphs with no character in common would cost the
    // character comparison billions of steps: they are replaced whole, and
    // their paragraphs, paired, are compared by characters.
    QString older, newer;
    for (int i = 0; i < 30000; ++i) {
        older += QChar(char16_t(0x4E00 + i % 500));
        newer += QChar(char16_t(0x6000 + i % 500));
    }
    older += u"\n同一段\n"_qs + older;
    newer += u"\n同一段落\n"_qs + newer;
    const Comparison result = compare(older, newer);
    QCOMPARE(applied(older, newer, result), newer);
    // Two paragraphs of 30000 go and two come, plus the one character added in the middle
    // paragraph. Had that paragraph been replaced whole, the counts would be 60003 and 60004.
    QCOMPARE(result.removed, 60000);
    QCOMPARE(result.added, 60001);
}

QTEST_GUILESS_MAIN(TstCharDiff)
#include "tst_chardiff.moc"
