#pragma once

#include <QtGlobal>

#include <random>

namespace wensi {

// The program's one pseudo-random generator. Production code seeds it from
// the millisecond uptime counter where the system says so; tests seed it
// with a fixed number.
class Random
{
public:
    static Random &instance();

    void seed(quint64 value);
    void seedFromUptime();

    // random(a, b): a bound below 0 counts as 0, the bounds may come in
    // either order, and the result is uniform over both bounds included.
    qint64 between(qint64 a, qint64 b);

private:
    std::mt19937_64 m_engine{0x5eed};
    quint64 m_reseeds = 0;
};

// Shorthand for Random::instance().between(a, b).
inline qint64 random(qint64 a, qint64 b) { return Random::instance().between(a, b); }

} // namespace wensi
