// Recording in memory: which day and work each edit counts for, how much
// typing time a run of edits makes, and how the written count is taken.
#include "stats/figures.h"
#include "stats/tally.h"

#include <QTest>

using namespace wensi;
using namespace wensi::stats;

namespace {

// The day on which the edits begin; the midnight cases run on into the day after it. Times are
// made up from it and handed to the tally, so a test takes no real time.
const QDate kDay(2026, 3, 14);

QDateTime at(const QDate &day, int h, int m, int s = 0)
{
    return QDateTime(day, QTime(h, m, s));
}

} // namespace

class TestTally : public QObject
{
    Q_OBJECT
private slots:
    void typingTime_data();
    void typingTime();
    void charactersCountForTheDayAndWorkOfTheEdit();
    void savesCountPerWork();
    void takeStartsAgainButTypingRunsOn();
    void writtenCount_data();
    void writtenCount();
};

void TestTally::typingTime_data()
{
    QTest::addColumn<QList<QDateTime>>("edits");
    QTest::addColumn<qint64>("firstDayMs");
    QTest::addColumn<qint64>("nextDayMs");

    const QDate next = kDay.addDays(1);
    // 60 s and 150 s make 210 s.
    QTest::newRow("nominal: pauses under five minutes add up")
        << QList<QDateTime>{at(kDay, 10, 0), at(kDay, 10, 1), at(kDay, 10, 3, 30)} << qint64(210000) << qint64(0);
    QTest::newRow("edge: a pause of exactly five minutes counts")
        << QList<QDateTime>{at(kDay, 10, 0), at(kDay, 10, 5)} << qint64(300000) << qint64(0);
    // The pause of 301 s is dropped whole, not cut down to five minutes. The minute after it
    // counts, because the late edit starts a new run.
    QTest::newRow("edge: a pause of five minutes and a second does not")
        << QList<QDateTime>{at(kDay, 10, 0), at(kDay, 10, 5, 1), at(kDay, 10, 6, 1)} << qint64(60000) << qint64(0);
    QTest::newRow("edge: one edit alone is no typing time") << QList<QDateTime>{at(kDay, 10, 0)} << qint64(0) << qint64(0);
    // The step back adds nothing, but 9:59 becomes the new starting point, so the return to 10:00
    // counts as a minute.
    QTest::newRow("robustness: a clock set back counts nothing")
        << QList<QDateTime>{at(kDay, 10, 0), at(kDay, 9, 59), at(kDay, 10, 0)} << qint64(60000) << qint64(0);
    // Two minutes fall before midnight and one after it.
    QTest::newRow("midnight: a run across midnight is split")
        << QList<QDateTime>{at(kDay, 23, 58), at(next, 0, 1)} << qint64(120000) << qint64(60000);
    // The limit applies to the whole pause of six minutes, before any split; the three minutes on
    // each side would pass by themselves.
    QTest::newRow("midnight: a long pause across midnight counts on neither day")
        << QList<QDateTime>{at(kDay, 23, 57), at(next, 0, 3)} << qint64(0) << qint64(0);
    QTest::newRow("midnight: an edit at midnight itself belongs to the new day")
        << QList<QDateTime>{at(kDay, 23, 59), at(next, 0, 0), at(next, 0, 0, 30)} << qint64(60000) << qint64(30000);
}

void TestTally::typingTime()
{
    QFETCH(QList<QDateTime>, edits);
    QFETCH(qint64, firstDayMs);
    QFETCH(qint64, nextDayMs);

    Tally tally;
    for (const QDateTime &when : edits)
        tally.edit(when, unfiledWork(), 1, 0);
    // value() gives empty figures for a day that has no entry, so the rows with 0 need no case of
    // their own.
    QCOMPARE(tally.book().value(DayWork{kDay, unfiledWork()}).typingMs, firstDayMs);
    QCOMPARE(tally.book().value(DayWork{kDay.addDays(1), unfiledWork()}).typingMs, nextDayMs);
}

void TestTally::charactersCountForTheDayAndWorkOfTheEdit()
{
    Tally tally;
    const QString night = QStringLiteral("长夜");
    tally.edit(at(kDay, 23, 59), night, 5, 1);
    tally.edit(at(kDay, 23, 59, 30), unfiledWork(), 7, 0);
    // 40 seconds after the last edit: 30 of them lie before midnight and go to this work on the
    // old day, the other 10 to the new day.
    tally.edit(at(kDay.addDays(1), 0, 0, 10), night, 3, 2);

    // One entry for each pair of day and work, so the work edited on both days has two.
    QCOMPARE(tally.book().size(), 3);
    // The time between two edits counts for the work of the later one, on
    // each side of midnight.
    QCOMPARE(tally.book().value(DayWork{kDay, night}), (Figures{5, 1, 30000, 0}));
    QCOMPARE(tally.book().value(DayWork{kDay, unfiledWork()}), (Figures{7, 0, 30000, 0}));
    QCOMPARE(tally.book().value(DayWork{kDay.addDays(1), night}), (Figures{3, 2, 10000, 0}));
}

void TestTally::savesCountPerWork()
{
    Tally tally;
    tally.saved(at(kDay, 9, 0), QStringLiteral("长夜"));
    tally.saved(at(kDay, 9, 30), QStringLiteral("长夜"));
    tally.saved(at(kDay, 9, 40), QStringLiteral("短歌"));
    // Counts saves, with no regard to whether it was the same chapter twice.
    QCOMPARE(tally.book().value(DayWork{kDay, QStringLiteral("长夜")}).chapters, 2);
    QCOMPARE(tally.book().value(DayWork{kDay, QStringLiteral("短歌")}).chapters, 1);
}

void TestTally::takeStartsAgainButTypingRunsOn()
{
    Tally tally;
    tally.edit(at(kDay, 10, 0), unfiledWork(), 2, 0);
    const Book taken = tally.take();
    QCOMPARE(taken.value(DayWork{kDay, unfiledWork()}).added, 2);
    QVERIFY(tally.isEmpty());
    // A flush between two keystrokes does not lose the time between them.
    tally.edit(at(kDay, 10, 1), unfiledWork(), 1, 0);
    // Only the figures start again from nothing; the tally still knows the edit at 10:00, which
    // makes this a minute.
    QCOMPARE(tally.book().value(DayWork{kDay, unfiledWork()}), (Figures{1, 0, 60000, 0}));
    tally.putBack(taken);
    // Putting back adds to what was recorded since, 1 + 2 characters, and does not replace it.
    QCOMPARE(tally.book().value(DayWork{kDay, unfiledWork()}), (Figures{3, 0, 60000, 0}));
}

void TestTally::writtenCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("count");

    QTest::newRow("ASCII letters count one each") << QStringLiteral("abc") << qint64(3);
    QTest::newRow("a space does not count") << QStringLiteral("a b") << qint64(2);
    QTest::newRow("a lone space typed does not count") << QStringLiteral(" ") << qint64(0);
    QTest::newRow("a carriage return does not count") << QStringLiteral("a\rb") << qint64(2);
    QTest::newRow("a double-byte character counts once") << QStringLiteral("天下无双") << qint64(4);
    // The second byte of this character in GBK is 0x5C; counting bytes would give 2.
    QTest::newRow("a character with trail byte backslash counts once") << QStringLiteral("乗") << qint64(1);
    QTest::newRow("punctuation counts, a full-width space does not") << QStringLiteral("　，") << qint64(1);
    // U+2029 is the character Qt's text documents use between paragraphs.
    QTest::newRow("a paragraph end does not count") << (QStringLiteral("天") + QChar(0x2029) + QStringLiteral("下")) << qint64(2);
    QTest::newRow("a paragraph end alone") << QString(QChar(0x2029)) << qint64(0);
    QTest::newRow("indent, tab and line ends around one character")
        << QStringLiteral("    好\t\r\n\r\n") << qint64(1);
    QTest::newRow("a layout indent of full-width spaces") << (QStringLiteral("　　第一章") + QChar(0x2029)) << qint64(3);
    // Both characters take two UTF-16 units each, so the string's length is 4 where the count has
    // to be 2.
    QTest::newRow("a character beyond the first plane counts once") << QStringLiteral("𠀀😀") << qint64(2);
    QTest::newRow("a backspace byte does not count") << QStringLiteral("a\bb") << qint64(2);
    QTest::newRow("nothing") << QString() << qint64(0);
}

void TestTally::writtenCount()
{
    QFETCH(QString, text);
    QFETCH(qint64, count);
    // The namespace is needed: inside the class, the plain name would find the test method.
    QCOMPARE(stats::writtenCount(text), count);
}

// Nothing here needs a window, so the test runs without a display.
QTEST_GUILESS_MAIN(TestTally)
#include "tst_tally.moc"
