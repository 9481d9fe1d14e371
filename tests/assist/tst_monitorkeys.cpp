// The plain rules of the monitor pass: keys from the preceding text, the
// key length, the monitor field and the task countdown.

#include "assist/monitorkeys.h"

#include "gbkliteral.h"

#include <QTest>

using namespace wensi;
using namespace wensi::assist;

namespace {
using test::g;
}

class TestMonitorKeys : public QObject
{
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
    void keyLength_data();
    void keyLength();
    void monitorFieldText_data();
    void monitorFieldText();
    void task_data();
    void task();
    void taskRunsOutOnce();
};

// The key is the last 2 * n bytes before the caret, or all of them if there are fewer, and last is
// the final two bytes whatever n is. For 天下无, six bytes, n = 1 takes the last two, 无. 天下a is cc ec
// cf c2 61, so n = 1 gives c2 61; its literal is split because \xc2a would be read as one escape.
void TestMonitorKeys::keys_data()
{
    QTest::addColumn<QByteArray>("preceding");
    QTest::addColumn<int>("n");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("last");
    QTest::newRow("key length 3 over three characters") << g(u"天下无") << 3 << g(u"天下无") << g(u"无");
    QTest::newRow("key length 1") << g(u"天下无") << 1 << g(u"无") << g(u"无");
    QTest::newRow("key longer than the text takes it all") << g(u"天下") << 5 << g(u"天下") << g(u"下");
    QTest::newRow("caret at 0: everything empty") << QByteArray() << 3 << QByteArray() << QByteArray();
    QTest::newRow("key length 0 gives an empty key") << g(u"天下") << 0 << QByteArray() << g(u"下");
    // Counted in bytes: after a single-byte character the key begins in the
    // middle of the character before it.
    QTest::newRow("single-byte tail") << g(u"天下a") << 1 << QByteArray("\xc2" "a") << QByteArray("\xc2" "a");
    QTest::newRow("single byte only") << QByteArray("a") << 1 << QByteArray("a") << QByteArray("a");
}

void TestMonitorKeys::keys()
{
    QFETCH(QByteArray, preceding);
    QFETCH(int, n);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, last);
    QCOMPARE(monitorKey(preceding, n), key);
    QCOMPARE(lastCharacter(preceding), last);
}

// Whatever is no positive number gives 0, which in monitorKey means an empty key, so a negative
// length does not reach the byte count.
void TestMonitorKeys::keyLength_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("n");
    QTest::newRow("1") << QStringLiteral("1") << 1;
    QTest::newRow("20") << QStringLiteral("20") << 20;
    QTest::newRow("0") << QStringLiteral("0") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("no number") << QStringLiteral("三") << 0;
    QTest::newRow("negative") << QStringLiteral("-2") << 0;
}

void TestMonitorKeys::keyLength()
{
    QFETCH(QString, box);
    QFETCH(int, n);
    // Qualified because the test function of the same name hides it.
    QCOMPARE(assist::keyLength(box), n);
}

// The field is the text, one space and the pinyin. The space stays when there is no pinyin, so
// even an empty text gives a single space.
void TestMonitorKeys::monitorFieldText_data()
{
    QTest::addColumn<QByteArray>("last");
    QTest::addColumn<QString>("field");
    QTest::newRow("hanzi with its pinyin") << g(u"天") << QStringLiteral("天 tian");
    QTest::newRow("u-umlaut written u") << g(u"绿") << QStringLiteral("绿 lu");
    QTest::newRow("ascii has no pinyin") << QByteArray("ab") << QStringLiteral("ab ");
    QTest::newRow("full-width sign has no pinyin") << g(u"，") << QStringLiteral("， ");
    QTest::newRow("nothing before the caret") << QByteArray() << QStringLiteral(" ");
}

void TestMonitorKeys::monitorFieldText()
{
    QFETCH(QByteArray, last);
    QFETCH(QString, field);
    QCOMPARE(monitorField(last), field);
}

// countDown takes 1 off a field above zero and otherwise returns nothing, so the caller leaves the
// field as it is. done is set only when the result is exactly 0.
void TestMonitorKeys::task_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("done");
    QTest::newRow("nominal") << QStringLiteral("3") << true << QStringLiteral("2") << false;
    QTest::newRow("last one") << QStringLiteral("1") << true << QStringLiteral("0") << true;
    QTest::newRow("zero stays") << QStringLiteral("0") << false << QString() << false;
    QTest::newRow("negative stays") << QStringLiteral("-4") << false << QString() << false;
    QTest::newRow("empty stays") << QString() << false << QString() << false;
    QTest::newRow("no number stays") << QStringLiteral("五百") << false << QString() << false;
    // 0.5 becomes -0.5, jumping over 0, so done is not reported; the negative result then stops
    // the count. 2.5 ends the same way after 1.5 and 0.5.
    QTest::newRow("fraction counts past zero") << QStringLiteral("0.5") << true << QStringLiteral("-0.5") << false;
    QTest::newRow("fraction on its way") << QStringLiteral("2.5") << true << QStringLiteral("1.5") << false;
}

void TestMonitorKeys::task()
{
    QFETCH(QString, field);
    QFETCH(bool, counted);
    QFETCH(QString, next);
    QFETCH(bool, done);
    const std::optional<TaskStep> step = countDown(field);
    QCOMPARE(step.has_value(), counted);
    // Without a step there is no next field or done flag to compare; those rows only fill the
    // columns.
    if (step) {
        QCOMPARE(step->field, next);
        QCOMPARE(step->done, done);
    }
}

// Starting at 2, the changes give 1, then 0 with done; the remaining three return nothing, so the
// end of the task is announced once however long the typing goes on.
void TestMonitorKeys::taskRunsOutOnce()
{
    QString field = QStringLiteral("2");
    int done = 0;
    for (int change = 0; change < 5; ++change) {
        if (const auto step = countDown(field)) {
            field = step->field;
            done += step->done ? 1 : 0;
        }
    }
    QCOMPARE(field, QStringLiteral("0"));
    QCOMPARE(done, 1);
}

QTEST_GUILESS_MAIN(TestMonitorKeys)
#include "tst_monitorkeys.moc"
