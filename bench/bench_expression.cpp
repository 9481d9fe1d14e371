// The cost of evaluating a computed expression in the helper process
// (wensibao-eval, under the kernel's bounds) beside the same evaluation in a
// script engine inside the program, as a generation run pays it for each
// reference of a computed tag: one request over the pipe, one evaluation,
// one reply. Also the start of the helper, which the first expression of a
// session pays and the one after an expression that had to be ended, beside
// the time limit of that expression.

#include "benchutil.h"

#include "../app/eval/scriptengine.h"

#include "common/random.h"
#include "templates/expression.h"

#include <QCoreApplication>

using namespace wensi;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QList<QString> expressions{QStringLiteral("Math.floor(Math.random()*100)+1"),
                                     QStringLiteral("'第'+(3*7)+'章'"), QStringLiteral("2*3+4*5")};
    constexpr int rounds = 300;

    const double engineStart = bench::bestOf(3, [] { eval::ScriptEngine engine; });
    eval::ScriptEngine engine;
    QString value;
    const double inProcess = bench::bestOf(5, [&] {
        for (int i = 0; i < rounds; ++i) {
            for (const QString &e : expressions)
                engine.evaluate(e, 1000, quint32(i + 1), 2, &value);
        }
    }) / (rounds * expressions.size());

    const double helperStart = bench::bestOf(3, [] {
        templates::ExpressionEvaluator evaluator;
        evaluator.evaluate("1");
    });
    templates::ExpressionEvaluator evaluator;
    if (evaluator.evaluate("6*7") != "42") {
        std::printf("the helper %s did not answer!\n", qPrintable(evaluator.defaultHelper()));
        return 1;
    }
    QList<Gbk> encoded;
    for (const QString &e : expressions)
        encoded.append(encode(e));
    const double sandboxed = bench::bestOf(5, [&] {
        for (int i = 0; i < rounds; ++i) {
            for (const Gbk &e : encoded)
                evaluator.evaluate(e);
        }
    }) / (rounds * expressions.size());

    bool ok = bench::report("one expression in the helper", sandboxed, "in the program's engine", inProcess, 4.0);
    std::printf("(an engine made inside the program: %.2f ms)\n", engineStart);
    // Paid at the first expression of a session and after an expression
    // that had to be ended: small beside the limit that ended it.
    ok = bench::report("helper started, first expression", helperStart, "time limit of one expression",
                       templates::kExpressionTimeLimitMs, 0.1)
         && ok;
    return ok ? 0 : 1;
}
