#pragma once

#include "common/gbk.h"

#include <QJSValue>

#include <memory>

class QJSEngine;

namespace wensi::templates {
class Watchdog;
}

// The evaluation of the computed expressions of templates ("@数2*3-@").
// Packs come from the network, so an expression is untrusted code: it runs
// in a script engine that holds the ECMAScript built-ins and nothing else
// (no console, no files, no network, no processes), one evaluation may take
// at most a second and may make the process at most a bounded amount larger,
// and an evaluation stopped for either reason gives the empty text, as an
// expression the engine rejects does.
namespace wensi::templates {

constexpr int kExpressionTimeLimitMs = 1000;
// Growth of the process during one evaluation before it is stopped.
constexpr qint64 kExpressionMemoryLimit = qint64(192) * 1024 * 1024;
// Longer expressions are not evaluated: the ones authors write are a line.
constexpr qsizetype kMaxExpressionLength = 4096;
// The longest string a built-in may make in one call (repeat, padStart,
// padEnd, join, fill); a longer one throws as an invalid length does.
constexpr int kMaxScriptString = 1 << 20;

class ExpressionEvaluator
{
public:
    ExpressionEvaluator();
    ~ExpressionEvaluator();
    ExpressionEvaluator(const ExpressionEvaluator &) = delete;
    ExpressionEvaluator &operator=(const ExpressionEvaluator &) = delete;

    // The evaluator of the program's script component: one for the life of
    // the program (made at the first use, destroyed with the application
    // object), so that a run does not pay for a new engine, and names an
    // expression defines stay defined for the next, as in one script
    // component. Only for the thread that runs the application's events.
    static ExpressionEvaluator &shared();

    enum class Outcome { Value, Rejected, Stopped };

    // The value of expression as text (GBK), cut to the longest list value;
    // the empty text for undefined, null, an error or a stop. Math.random()
    // draws from the program's generator, so a seeded run repeats.
    Gbk evaluate(const Gbk &expression, Outcome *outcome = nullptr);

private:
    std::unique_ptr<QJSEngine> m_engine;
    QJSValue m_reseed;
    std::unique_ptr<Watchdog> m_watchdog;
};

} // namespace wensi::templates
