#pragma once

#include "templates/evalprotocol.h"

#include <QString>

#include <memory>

class QJSEngine;
class QJSValue;

namespace wensi::eval {

class Watchdog;

// A script engine that holds the ECMAScript built-ins and nothing else (no
// console, no files, no network, no processes), with the built-ins that
// hand out raw memory removed and those that make a long string in one call
// bounded. A watchdog thread interrupts an evaluation that runs past its
// time limit or makes the process grow by more than kMemoryGrowth; such a
// stop, like an expression the engine rejects, gives no value. Names an
// expression defines stay defined for the next.
class ScriptEngine
{
public:
    ScriptEngine();
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine &) = delete;
    ScriptEngine &operator=(const ScriptEngine &) = delete;

    static constexpr qint64 kMemoryGrowth = qint64(160) * 1024 * 1024;
    // The longest string a built-in may make in one call (repeat, padStart,
    // padEnd, join, fill); a longer one throws as an invalid length does.
    static constexpr int kMaxScriptString = 1 << 20;

    bool isReady() const;
    // The value as text; undefined and null give the empty text.
    // Math.random() draws from a small generator seeded with seedA, seedB.
    templates::evalprotocol::Reply evaluate(const QString &expression, int timeLimitMs, quint32 seedA, quint32 seedB,
                                            QString *value);

private:
    std::unique_ptr<QJSEngine> m_engine;
    std::unique_ptr<QJSValue> m_reseed;
    std::unique_ptr<Watchdog> m_watchdog;
};

} // namespace wensi::eval
