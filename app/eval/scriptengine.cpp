/*
 * Runs untrusted-length expressions in one QJSEngine that a JavaScript prologue has cut down,
 * while a second thread can cut an evaluation short. The constructor runs the prologue, keeps the
 * seeding function it returns and then starts the watchdog. Each evaluation reseeds Math.random,
 * arms the watchdog, runs the expression, disarms and turns the outcome into a Reply. The two
 * threads share the watchdog's fields under one mutex, and the watching thread touches the engine
 * only through setInterrupted, which Qt allows from another thread.
 */
#include "scriptengine.h"

#include <QFile>
#include <QJSEngine>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace wensi::eval {

using templates::evalprotocol::Reply;

namespace {

// What the expressions may use: the ECMAScript built-ins minus those that
// hand out raw memory or run code later, and with the built-ins that make a
// long string in one native call bounded (a native call cannot be
// interrupted, so a watchdog would come too late). Math.random draws from a
// small generator that the evaluator seeds from the program's one before
// each evaluation. Returns the seeding function, which is reachable from
// nowhere else.
const char kSandbox[] = R"JS((function (g, limit) {
    var gone = ['ArrayBuffer', 'SharedArrayBuffer', 'DataView', 'Atomics', 'WebAssembly',
        'Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array',
        'Int32Array', 'Uint32Array', 'Float32Array', 'Float64Array', 'BigInt64Array',
        'BigUint64Array', 'Proxy', 'Reflect', 'Promise', 'WeakRef', 'FinalizationRegistry',
        'URL', 'URLSearchParams', 'print', 'console', 'gc', 'Qt', 'XMLHttpRequest',
        'qsTr', 'qsTranslate', 'qsTrId', 'QT_TR_NOOP', 'QT_TRANSLATE_NOOP', 'QT_TRID_NOOP'];
    for (var i = 0; i < gone.length; ++i)
        delete g[gone[i]];
    function tooLong() { throw new RangeError('Invalid string length'); }
    function wrap(proto, name, check) {
        var original = proto[name];
        Object.defineProperty(proto, name, { configurable: true, writable: true,
            value: function () { check.apply(this, arguments); return original.apply(this, arguments); } });
    }
    wrap(String.prototype, 'repeat', function (n) {
        if (String(this).length * Math.max(0, Number(n) || 0) > limit) tooLong();
    });
    var pad = function (n, filler) { if (Number(n) > limit) tooLong(); };
    wrap(String.prototype, 'padStart', pad);
    wrap(String.prototype, 'padEnd', pad);
    var replacing = function (pattern, replacement) {
        if (typeof replacement === 'string'
            && String(this).length * (replacement.length + 1) > limit) tooLong();
    };
    wrap(String.prototype, 'replace', replacing);
    wrap(String.prototype, 'replaceAll', replacing);
    wrap(Array.prototype, 'join', function (separator) {
        var n = this.length >>> 0;
        if (n > limit) tooLong();
        var sep = separator === undefined ? 1 : String(separator).length;
        var total = n * sep;
        for (var k = 0; k < n && total <= limit; ++k) {
            var e = this[k];
            if (e !== undefined && e !== null) total += String(e).length;
        }
        if (total > limit) tooLong();
    });
    wrap(Array.prototype, 'fill', function () { if ((this.length >>> 0) > limit) tooLong(); });
    var from = Array.from;
    Array.from = function (items) {
        if (items !== null && items !== undefined && Number(items.length) > limit) tooLong();
        return from.apply(Array, arguments);
    };
    var a = 1, b = 2;
    Math.random = function () {
        // xorshift on two 32-bit words; 32 bits of the result suffice here
        var t = a ^ (a << 11);
        a = b;
        b = (b ^ (b >>> 19)) ^ (t ^ (t >>> 8));
        return (b >>> 0) / 4294967296;
    };
    return function (x, y) { a = x | 0 || 1; b = y | 0 || 2; };
}))JS";

// The second field of statm counts resident pages, so a value of 2500 gives 2500 * 4096 = 10240000
// bytes. A file that cannot be opened or has fewer than two fields gives 0; if every reading is 0,
// growth is 0 too and only the time limit can stop an evaluation.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLongLong() * 4096 : 0;
}

} // namespace

// Stops an evaluation that runs too long or makes the process too large.
// One thread per evaluator that sleeps while nothing is evaluated.
class Watchdog
{
public:
    explicit Watchdog(QJSEngine *engine)
        : m_engine(engine)
        , m_thread([this] { watch(); })
    {
    }
    ~Watchdog()
    {
        {
            // Setting m_quit under the mutex keeps the thread from missing it between testing the
            // loop condition and going to sleep, which would leave join waiting.
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void arm(int limitMs)
    {
        {
            std::lock_guard lock(m_mutex);
            m_armed = true;
            m_limitMs = limitMs;
            m_fired = false;
            m_start = std::chrono::steady_clock::now();
            // The limit is on growth, so memory that earlier evaluations left resident is not
            // charged to this one.
            m_baseline = residentBytes();
        }
        m_wake.notify_all();
    }

    // True when the watchdog stopped the evaluation; the engine then takes
    // the next one again.
    bool disarm()
    {
        std::lock_guard lock(m_mutex);
        m_armed = false;
        // The engine stays interrupted until told otherwise, so later evaluations would abort at
        // once. As watch tests m_armed under the same mutex, it cannot interrupt again after this.
        if (m_fired)
            m_engine->setInterrupted(false);
        return m_fired;
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (!m_armed) {
                m_wake.wait(lock);
                continue;
            }
            // Sleeping releases the mutex, so arm and disarm can get in. With a limit of 12 ms,
            // wake-ups near 5, 10 and 15 ms stop the evaluation at the third.
            m_wake.wait_for(lock, std::chrono::milliseconds(5));
            if (!m_armed || m_fired)
                continue;
            const auto elapsed = std::chrono::steady_clock::now() - m_start;
            const bool late = elapsed >= std::chrono::milliseconds(m_limitMs);
            if (late || residentBytes() - m_baseline > ScriptEngine::kMemoryGrowth) {
                m_fired = true;
                m_engine->setInterrupted(true);
            }
        }
    }

    QJSEngine *m_engine;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_armed = false;
    bool m_fired = false;
    bool m_quit = false;
    std::chrono::steady_clock::time_point m_start;
    qint64 m_baseline = 0;
    int m_limitMs = 1000;
    // Declared last, so that the thread starts only after the mutex, the condition variable and
    // the flags it reads are initialised.
    std::thread m_thread;
};

ScriptEngine::ScriptEngine()
    : m_engine(std::make_unique<QJSEngine>())
{
    const QJSValue setUp = m_engine->evaluate(QString::fromLatin1(kSandbox));
    // The prologue evaluates to a function, and this call runs it on the global object with a
    // length limit of 1048576. If it throws, the result is an error value, which is not callable,
    // and isReady stays false.
    m_reseed = std::make_unique<QJSValue>(setUp.call({m_engine->globalObject(), QJSValue(kMaxScriptString)}));
    if (!m_reseed->isCallable())
        std::fprintf(stderr, "wensibao-eval: the sandbox did not set up: %s\n", qPrintable(m_reseed->toString()));
    m_watchdog = std::make_unique<Watchdog>(m_engine.get());
}

ScriptEngine::~ScriptEngine()
{
    // The thread has to be joined while the engine it may interrupt still exists.
    m_watchdog.reset();
}

bool ScriptEngine::isReady() const
{
    return m_reseed->isCallable();
}

Reply ScriptEngine::evaluate(const QString &expression, int timeLimitMs, quint32 seedA, quint32 seedB, QString *text)
{
    text->clear();
    if (!isReady())
        return Reply::Rejected;
    // Dropping the top bit keeps the seeds non-negative as int: 0x80000005 becomes 5. The script
    // replaces a seed of 0 by 1 or 2, because xorshift started from two zero words yields only
    // zeros.
    m_reseed->call({QJSValue(int(seedA & 0x7fffffff)), QJSValue(int(seedB & 0x7fffffff))});
    m_watchdog->arm(timeLimitMs);
    const QJSValue value = m_engine->evaluate(expression);
    const bool stopped = m_watchdog->disarm();
    // Both a stop and a script error can come back as an error value, so the watchdog's answer
    // tells them apart. An expression that merely returns an Error object is rejected as well.
    if (stopped || value.isError() || m_engine->hasError()) {
        m_engine->collectGarbage();
        return stopped ? Reply::Stopped : Reply::Rejected;
    }
    if (!value.isUndefined() && !value.isNull())
        *text = value.toString();
    return Reply::Value;
}

} // namespace wensi::eval
