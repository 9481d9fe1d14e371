// The state the program starts again from: written and read back whole,
// nothing from a damaged file, and the start-up choice kept apart from it.
#include "revisions/laststate.h"
#include "testrundir.h"

#include <QTest>

using namespace wensi;
using namespace wensi::revisions;

// States go to disk and back through writeLastState() and readLastState(), and damaged contents go
// straight to parseLastState(), which must refuse them whole instead of returning the fields it
// could still read. The start-up choice lives in the same file as the state, so the tests also
// check that writing or lacking one does not disturb the other. sample() supplies the full state
// and same() compares two of them.
class TstLastState : public QObject
{
    Q_OBJECT

private slots:
    void writtenAndReadBack();
    void damagedFileGivesNothing_data();
    void damagedFileGivesNothing();
    void choiceKeptApart();
    void unwritableFileFails();
};

namespace {

// The damaged rows find 1234, 1500x900 and page 3 by their text. If a value changes here, the
// matching replace() finds nothing, the content stays good and the row fails.
LastState sample()
{
    LastState state;
    state.work = encode(u"乗风破浪"_qs);
    state.worksMode = true;
    state.chapter = encode(u"/书/乗风/第一章.txt"_qs);
    state.caret = 1234;
    state.window = QSize(1500, 900);
    state.maximised = true;
    state.panels = {u"字段"_qs, u"目录"_qs};
    state.auxiliaryPage = 3;
    return state;
}

// Compares the eight fields that sample() sets. A field added to the state has to be added here
// too, or its loss on the way to disk goes unnoticed.
bool same(const LastState &a, const LastState &b)
{
    return a.work == b.work && a.worksMode == b.worksMode && a.chapter == b.chapter && a.caret == b.caret
           && a.window == b.window && a.maximised == b.maximised && a.panels == b.panels
           && a.auxiliaryPage == b.auxiliaryPage;
}

} // namespace

void TstLastState::writtenAndReadBack()
{
    test::TestRunDir dir;
    QVERIFY(!readLastState(dir.runDir()));
    QVERIFY(writeLastState(dir.runDir(), sample()));
    const auto read = readLastState(dir.runDir());
    QVERIFY(read);
    QVERIFY(same(*read, sample()));

    // Written over the sample with only the window size set, so a work, chapter or panel left
    // behind from the earlier state would show.
    LastState plain;
    plain.window = QSize(1284, 797);
    QVERIFY(writeLastState(dir.runDir(), plain));
    QVERIFY(same(*readLastState(dir.runDir()), plain));
}

void TstLastState::damagedFileGivesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    const Gbk good = lastStateContent({}, sample());
    QTest::newRow("empty") << QByteArray();
    // The length is given because the bytes contain a zero; without it the array would end after
    // two bytes.
    QTest::newRow("random bytes") << QByteArray("\xff\xfe\x00\x01[]==\r\n\x81", 11);
    QTest::newRow("cut in the middle") << good.left(good.size() / 2);
    // replace() works in place, so each row damages a copy of its own and leaves good as it is.
    QTest::newRow("unknown version") << QByteArray(good).replace(encode(u"版本=1"_qs), encode(u"版本=2"_qs));
    QTest::newRow("caret no number") << QByteArray(good).replace("1234", "12a4");
    QTest::newRow("negative caret") << QByteArray(good).replace("1234", "-1");
    QTest::newRow("window without height") << QByteArray(good).replace("1500x900", "1500x");
    QTest::newRow("window too small") << QByteArray(good).replace("1500x900", "10x900");
    QTest::newRow("page out of range") << QByteArray(good).replace(encode(u"辅助页=3"_qs), encode(u"辅助页=9"_qs));
}

void TstLastState::damagedFileGivesNothing()
{
    QFETCH(QByteArray, content);
    QVERIFY(!parseLastState(content));
}

void TstLastState::choiceKeptApart()
{
    test::TestRunDir dir;
    // With no file yet, the choice is on.
    QVERIFY(restoresAtStart(dir.runDir()));
    QVERIFY(setRestoresAtStart(dir.runDir(), false));
    QVERIFY(!restoresAtStart(dir.runDir()));
    // Keeping the state keeps the choice, and the choice alone is no state.
    QVERIFY(!readLastState(dir.runDir()));
    QVERIFY(writeLastState(dir.runDir(), sample()));
    QVERIFY(!restoresAtStart(dir.runDir()));
    QVERIFY(readLastState(dir.runDir()));
    // A damaged file reads as the choice on.
    dir.put("\\db\\shangci.ini", "\xff\xfe garbage");
    // The choice was off before the damage, so the answer here comes from the fallback and not
    // from a stored value.
    QVERIFY(restoresAtStart(dir.runDir()));
}

void TstLastState::unwritableFileFails()
{
    test::TestRunDir dir;
    // A folder with the file's name blocks both writes, as state and choice share that file.
    QVERIFY(dir.makeFolder("\\db\\shangci.ini"));
    QVERIFY(!writeLastState(dir.runDir(), sample()));
    QVERIFY(!setRestoresAtStart(dir.runDir(), false));
}

QTEST_GUILESS_MAIN(TstLastState)
#include "tst_laststate.moc"
