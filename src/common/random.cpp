#include "random.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace wensi {

Random &Random::instance()
{
    static Random generator;
    return generator;
}

void Random::seed(quint64 value)
{
    m_engine.seed(value);
}

void Random::seedFromUptime()
{
    // The uptime alone repeats within one millisecond; mixing in a count of
    // reseeds keeps two draws in the same millisecond independent.
    const quint64 ms = quint64(QDeadlineTimer::current().deadline());
    m_engine.seed(ms ^ (++m_reseeds * 0x9E3779B97F4A7C15ULL));
}

qint64 Random::between(qint64 a, qint64 b)
{
    a = std::max<qint64>(a, 0);
    b = std::max<qint64>(b, 0);
    const qint64 lo = std::min(a, b);
    const qint64 hi = std::max(a, b);
    if (lo == hi)
        return lo;
    std::uniform_int_distribution<qint64> pick(lo, hi);
    return pick(m_engine);
}

} // namespace wensi
