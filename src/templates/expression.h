#pragma once

#include "common/gbk.h"

#include <QString>

#include <memory>

class QProcess;

// The evaluation of the computed expressions of templates ("@数2*3-@").
// Packs come from the network, so an expression is untrusted code: it runs
// in a helper process of ours (wensibao-eval, beside the program) whose
// script engine holds the ECMAScript built-ins and nothing else, under the
// kernel's bounds on its address space and processor time. One evaluation
// may take at most a second, and a generation run at most two seconds of
// script time in all; the helper is ended when its reply is late and
// started again for the next expression. An evaluation stopped for any of
// these reasons gives the empty text, as an expression the engine rejects
// does.
namespace wensi::templates {

constexpr int kExpressionTimeLimitMs = 1000;
// The script time of one generation run.
constexpr int kRunScriptBudgetMs = 2000;
// How long past its time limit a reply may be late before the helper is
// ended (a built-in the engine cannot interrupt, a helper that died).
constexpr int kHelperGraceMs = 250;
// Longer expressions are not evaluated: the ones authors write are a line.
constexpr qsizetype kMaxExpressionLength = 4096;

class ExpressionEvaluator
{
public:
    // helper: the program to start; by default wensibao-eval in the
    // program's folder (or in ../bin beside it, as in the build tree).
    explicit ExpressionEvaluator(QString helper = defaultHelper());
    ~ExpressionEvaluator();
    ExpressionEvaluator(const ExpressionEvaluator &) = delete;
    ExpressionEvaluator &operator=(const ExpressionEvaluator &) = delete;

    static QString defaultHelper();

    // The evaluator of the program's script component: one for the life of
    // the program (made at the first use, destroyed with the application
    // object), so that a run does not pay for a new helper, and names an
    // expression defines stay defined for the next, as in one script
    // component, until the helper has to be ended. Only for the thread that
    // runs the application's events.
    static ExpressionEvaluator &shared();

    enum class Outcome { Value, Rejected, Stopped };

    // The value of expression as text (GBK), cut to the longest list value;
    // the empty text for undefined, null, an error or a stop. Math.random()
    // draws from the program's generator, so a seeded run repeats. Legacy
    // octal literals (012) are read as octal. Pending events other than
    // user input run while the helper works.
    Gbk evaluate(const Gbk &expression, Outcome *outcome = nullptr);

    // The script time of a run: from beginRun() on, evaluations together
    // may take budgetMs; once it is spent, every evaluation is stopped at
    // once, until endRun().
    void beginRun(int budgetMs = kRunScriptBudgetMs);
    void endRun();
    // Milliseconds spent waiting for the helper since beginRun().
    qint64 runTimeSpentMs() const { return m_spentMs; }

    // The helper's process id while it runs, else 0.
    qint64 helperId() const;

    // Holds a run's budget on an evaluator for the life of a scope.
    class RunBudget
    {
    public:
        explicit RunBudget(ExpressionEvaluator &evaluator, int budgetMs = kRunScriptBudgetMs)
            : m_evaluator(evaluator)
        {
            m_evaluator.beginRun(budgetMs);
        }
        ~RunBudget() { m_evaluator.endRun(); }
        RunBudget(const RunBudget &) = delete;
        RunBudget &operator=(const RunBudget &) = delete;

    private:
        ExpressionEvaluator &m_evaluator;
    };

private:
    bool ensureHelper();
    void endHelper();

    QString m_helper;
    std::unique_ptr<QProcess> m_process;
    bool m_warned = false;
    int m_budgetMs = -1; // -1: no run
    qint64 m_spentMs = 0;
};

// The expression with its legacy octal literals (012, as JScript reads
// them: 10) written in decimal, outside strings, comments and regular
// expressions. Numbers with a leading zero and a digit 8 or 9 (08, 019)
// are decimal and lose their leading zeros; 0.12, 0x1F and the like stay.
QString decimalOctalLiterals(const QString &expression);

} // namespace wensi::templates
