/*
 * Evaluates one expression at a time in a helper process, which is started on demand and kept
 * between calls. evaluate() sets the time allowed, sends a request over the helper's standard
 * input and gathers the framed reply in short waits, with pending events run in between. A late,
 * broken or empty reply ends the helper, and the next call starts another. beginRun() and endRun()
 * bracket a stretch of calls that draw on one time budget.
 */
#include "expression.h"

#include "evalprotocol.h"
#include "tagsources.h"

#include "common/events.h"
#include "common/random.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

#include <algorithm>

namespace wensi::templates {

namespace protocol = evalprotocol;

namespace {

Q_LOGGING_CATEGORY(lcExpr, "wensi.templates")

ExpressionEvaluator *sharedEvaluator = nullptr;

// How long one wait for the helper's reply lasts before pending events run.
constexpr int kWaitSliceMs = 10;

} // namespace

ExpressionEvaluator::ExpressionEvaluator(QString helper)
    : m_helper(std::move(helper))
{
}

ExpressionEvaluator::~ExpressionEvaluator()
{
    endHelper();
}

QString ExpressionEvaluator::defaultHelper()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString name = QString::fromLatin1(protocol::kHelperName);
    const QString beside = folder + u'/' + name;
    if (QFileInfo(beside).isExecutable())
        return beside;
    // Tests and benchmarks run from folders next to the build's bin/.
    const QString built = QDir::cleanPath(folder + QStringLiteral("/../bin/") + name);
    // With neither file executable the first path is given, so the warning about a failed start
    // names the place beside the program.
    return QFileInfo(built).isExecutable() ? built : beside;
}

ExpressionEvaluator &ExpressionEvaluator::shared()
{
    if (!sharedEvaluator) {
        sharedEvaluator = new ExpressionEvaluator;
        qAddPostRoutine([] {
            delete sharedEvaluator;
            // Cleared so that a later call cannot return the deleted object.
            sharedEvaluator = nullptr;
        });
    }
    return *sharedEvaluator;
}

void ExpressionEvaluator::beginRun(int budgetMs)
{
    // Clamped because a negative budget means no run; 0 stops every evaluation at once.
    m_budgetMs = std::max(0, budgetMs);
    m_spentMs = 0;
}

void ExpressionEvaluator::endRun()
{
    // The time spent is kept, so runTimeSpentMs() still answers after the run.
    m_budgetMs = -1;
}

qint64 ExpressionEvaluator::helperId() const
{
    return m_process && m_process->state() == QProcess::Running ? m_process->processId() : 0;
}

bool ExpressionEvaluator::ensureHelper()
{
    if (m_process && m_process->state() == QProcess::Running)
        return true;
    // A helper that exited leaves its QProcess behind, which is discarded here first.
    endHelper();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // Nothing here reads the error channel, so its output would pile up in memory.
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(m_helper, {}, QIODevice::ReadWrite | QIODevice::Unbuffered);
    if (m_process->waitForStarted(5000))
        return true;
    // Warned once per evaluator, though each later evaluation tries the start again.
    if (!m_warned) {
        qCWarning(lcExpr) << "the expression helper did not start:" << m_helper << m_process->errorString();
        m_warned = true;
    }
    m_process.reset();
    return false;
}

void ExpressionEvaluator::endHelper()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // Its input closed, the helper ends by itself; one that is busy is
        // ended.
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(200)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
    m_process.reset();
}

Gbk ExpressionEvaluator::evaluate(const Gbk &expression, Outcome *outcome)
{
    const auto give = [outcome](Outcome o, const Gbk &text) {
        if (outcome)
            *outcome = o;
        return text;
    };
    // Counted in GBK bytes, before decoding.
    if (expression.size() > kMaxExpressionLength)
        return give(Outcome::Rejected, {});
    // The run's script time is spent: nothing more is evaluated.
    int limitMs = kExpressionTimeLimitMs;
    if (m_budgetMs >= 0) {
        // With 2000 ms budgeted and 1700 spent, the limit is 300 and the deadline 550. The grace
        // may carry the spending past the budget, to 2250 here, so what is left can be negative.
        const qint64 left = m_budgetMs - m_spentMs;
        if (left <= 0)
            return give(Outcome::Stopped, {});
        limitMs = int(std::min<qint64>(limitMs, left));
    }
    protocol::Request request;
    request.timeLimitMs = quint32(limitMs);
    request.seedA = quint32(random(1, 0x7fffffff));
    request.seedB = quint32(random(1, 0x7fffffff));
    request.expression = decimalOctalLiterals(decode(expression));
    if (!ensureHelper())
        return give(Outcome::Rejected, {});

    // Started after ensureHelper(), so the helper's start is not charged to the run.
    QElapsedTimer clock;
    clock.start();
    m_process->write(protocol::encodeRequest(request));
    QByteArray buffer;
    std::optional<QByteArray> reply;
    bool broken = false;
    const int deadline = limitMs + kHelperGraceMs;
    while (!reply && !broken) {
        const qint64 elapsed = clock.elapsed();
        if (elapsed >= deadline || m_process->state() != QProcess::Running)
            break;
        m_process->waitForReadyRead(int(std::min<qint64>(kWaitSliceMs, deadline - elapsed)));
        buffer += m_process->readAllStandardOutput();
        // A partial frame waits in the buffer for the next turn.
        reply = protocol::takeFrame(buffer, &broken);
        if (!reply)
            letPendingEventsRun();
    }
    // Charges the whole wait, including events that ran during it.
    if (m_budgetMs >= 0)
        m_spentMs += clock.elapsed();
    if (!reply || reply->isEmpty()) {
        // Late, dead (a bound of the kernel ended it) or talking nonsense:
        // ended, and started again for the next expression.
        qCDebug(lcExpr) << "expression helper ended after" << clock.elapsed() << "ms";
        endHelper();
        return give(Outcome::Stopped, {});
    }
    const auto kind = protocol::Reply(reply->at(0));
    // The helper answered in time, so it is kept even when there is no value.
    if (kind != protocol::Reply::Value)
        return give(kind == protocol::Reply::Stopped ? Outcome::Stopped : Outcome::Rejected, {});
    QString text = protocol::fromUtf16(reply->constData() + 1, reply->size() - 1);
    text.truncate(kMaxListValue);
    Gbk bytes = encode(text);
    // A character can take two GBK bytes, so the encoded text may still be too long. Were the
    // limit 100, 100 such characters would give 200 bytes and be cut to 100 * 100 / 200 = 50.
    // Cutting the text rather than the bytes splits no GBK pair.
    while (bytes.size() > kMaxListValue) {
        text.truncate(text.size() * kMaxListValue / bytes.size());
        bytes = encode(text);
    }
    return give(Outcome::Value, bytes);
}

} // namespace wensi::templates
