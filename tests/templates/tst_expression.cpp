// Computed expressions run in the helper process under the kernel's bounds:
// hostile built-ins end within their time and memory, a run's expressions
// share one budget, the helper comes back after it is ended, and legacy
// octal literals read as the packs' dialect reads them.
#include "templates/expression.h"
#include "templates/generator.h"

#include "common/random.h"
#include "gbkliteral.h"
#include "testrundir.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

using namespace wensi;
using namespace wensi::templates;
using test::g;

namespace {

// The largest peak resident size of the children this process has waited
// for, in bytes.
qint64 childrenPeak()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

Gbk computedTemplate(const Gbk &expression, int count)
{
    Gbk templ;
    for (int k = 1; k <= count; ++k)
        templ += g(u"@数") + expression + "-@";
    for (int k = 1; k <= count; ++k)
        templ += g(u"[%数%") + Gbk::number(k) + "=1-%]";
    return templ;
}

} // namespace

class TstExpression : public QObject
{
    Q_OBJECT
private slots:
    void init() { Random::instance().seed(5); }
    void hostileBuiltinsEndWithinBounds_data();
    void hostileBuiltinsEndWithinBounds();
    void runSharesOneBudget();
    void helperComesBackAfterItIsEnded();
    void legacyOctalLiterals_data();
    void legacyOctalLiterals();
};

void TstExpression::hostileBuiltinsEndWithinBounds_data()
{
    QTest::addColumn<Gbk>("expression");
    QTest::newRow("one stringify of a hundred million holes") << Gbk("JSON.stringify(new Array(1e8)).length");
    QTest::newRow("a hundred million arguments") << Gbk("Math.max.apply(null, new Array(1e8))");
    QTest::newRow("one search through four billion holes") << Gbk("new Array(4e9).lastIndexOf(1)");
    QTest::newRow("memory in a loop") << Gbk("(function(){var a=[];for(;;)a.push([1,2,3,4,5,6,7,8])})()");
}

void TstExpression::hostileBuiltinsEndWithinBounds()
{
    QFETCH(Gbk, expression);
    {
        ExpressionEvaluator evaluator;
        QCOMPARE(evaluator.evaluate("1+1"), Gbk("2"));
        const ExpressionEvaluator::RunBudget budget(evaluator);
        ExpressionEvaluator::Outcome outcome = ExpressionEvaluator::Outcome::Value;
        QCOMPARE(evaluator.evaluate(expression, &outcome), Gbk());
        QVERIFY(outcome != ExpressionEvaluator::Outcome::Value);
        // Within the expression's second and the grace for a late reply
        // (the unbounded engine took 26 s for the first).
        QVERIFY2(evaluator.runTimeSpentMs() <= kExpressionTimeLimitMs + kHelperGraceMs + 500,
                 qPrintable(QString::number(evaluator.runTimeSpentMs())));
        // The next expression is served, by the same helper or a new one.
        QCOMPARE(evaluator.evaluate("6*7"), Gbk("42"));
    }
    // The helpers this process waited for stayed small (the unbounded
    // engine took 4.2 GB for the first expression); they are counted.
    QVERIFY(childrenPeak() > 0);
    QVERIFY2(childrenPeak() < qint64(300) * 1024 * 1024, qPrintable(QString::number(childrenPeak() >> 20)));
}

void TstExpression::runSharesOneBudget()
{
    // Twenty expressions that never end: the run stops them all within its
    // budget instead of a second each, and events run meanwhile.
    test::TestRunDir dir;
    const Gbk looping = "(function(){for(;;){}})()";
    RunOptions options;
    options.pack = g(u"样本");
    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    QElapsedTimer clock;
    clock.start();
    const Gbk text = generate(dir.runDir(), computedTemplate(looping, 20), options).text;
    const qint64 elapsed = clock.elapsed();
    Gbk expected;
    for (int k = 1; k <= 20; ++k)
        expected += looping;
    for (int k = 1; k <= 20; ++k)
        expected += "[]";
    QCOMPARE(text, expected);
    QVERIFY2(elapsed < kRunScriptBudgetMs + 4 * kHelperGraceMs + 2000, qPrintable(QString::number(elapsed)));
    QVERIFY(ticks > 10);

    // The next run has a budget of its own.
    QCOMPARE(generate(dir.runDir(), computedTemplate("6*7", 1), options).text, Gbk("6*7[42]"));
}

void TstExpression::helperComesBackAfterItIsEnded()
{
    ExpressionEvaluator evaluator;
    // Names stay defined from one expression to the next while the helper
    // lives.
    QCOMPARE(evaluator.evaluate("var total = 5; total"), Gbk("5"));
    QCOMPARE(evaluator.evaluate("total * 2"), Gbk("10"));
    const qint64 first = evaluator.helperId();
    QVERIFY(first > 0);
    ::kill(pid_t(first), SIGKILL);
    QTRY_COMPARE(evaluator.helperId(), qint64(0));
    QCOMPARE(evaluator.evaluate(g(u"'再' + 1")), g(u"再1"));
    QVERIFY(evaluator.helperId() > 0);
    QVERIFY(evaluator.helperId() != first);

    // No helper at all: expressions give the empty text.
    ExpressionEvaluator missing(QStringLiteral("/nonexistent/wensibao-eval"));
    ExpressionEvaluator::Outcome outcome = ExpressionEvaluator::Outcome::Value;
    QCOMPARE(missing.evaluate("1+1", &outcome), Gbk());
    QCOMPARE(outcome, ExpressionEvaluator::Outcome::Rejected);
}

void TstExpression::legacyOctalLiterals_data()
{
    QTest::addColumn<Gbk>("expression");
    QTest::addColumn<Gbk>("expected");
    QTest::newRow("nominal: octal") << Gbk("012") << Gbk("10");
    QTest::newRow("nominal: octal in arithmetic") << Gbk("012+1") << Gbk("11");
    QTest::newRow("octal in a list") << Gbk("[07, 010, 0777][2]") << Gbk("511");
    QTest::newRow("octal before a method") << Gbk("012.toString(2)") << Gbk("1010");
    QTest::newRow("negative octal") << Gbk("-017") << Gbk("-15");
    QTest::newRow("edge: 08 is decimal") << Gbk("08") << Gbk("8");
    QTest::newRow("edge: 019 is decimal") << Gbk("019+1") << Gbk("20");
    QTest::newRow("edge: 09 with a fraction") << Gbk("09.5*2") << Gbk("19");
    QTest::newRow("edge: zero") << Gbk("0") << Gbk("0");
    QTest::newRow("edge: double zero") << Gbk("00") << Gbk("0");
    QTest::newRow("edge: fraction") << Gbk("0.12*100") << Gbk("12");
    QTest::newRow("edge: exponent") << Gbk("1e012/1e11") << Gbk("10");
    QTest::newRow("edge: hexadecimal") << Gbk("0x1F") << Gbk("31");
    QTest::newRow("edge: name with digits") << Gbk("var a012 = 3; a012") << Gbk("3");
    QTest::newRow("string kept") << Gbk("'012' + \"x017\"") << Gbk("012x017");
    QTest::newRow("string with escaped quote kept") << Gbk("'a\\'012'.length") << Gbk("5");
    QTest::newRow("Chinese string kept") << g(u"'第012章'+012") << g(u"第012章10");
    QTest::newRow("comment kept") << Gbk("012 /* 017 */") << Gbk("10");
    QTest::newRow("regular expression kept") << Gbk("/012/.test('a012')") << Gbk("true");
    QTest::newRow("division is not a regular expression") << Gbk("040 / 010 / 02") << Gbk("2");
}

void TstExpression::legacyOctalLiterals()
{
    QFETCH(Gbk, expression);
    QFETCH(Gbk, expected);
    QCOMPARE(ExpressionEvaluator::shared().evaluate(expression), expected);
}

QTEST_GUILESS_MAIN(TstExpression)
#include "tst_expression.moc"
