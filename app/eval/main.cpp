// wensibao-eval: evaluates the computed expressions of template packs for
// the program, one at a time, in a process of its own whose address space
// and processor time the kernel bounds. Expressions come from downloaded
// packs: a built-in that runs long or allocates much inside one native
// call cannot be interrupted by the engine, but it cannot escape these
// bounds, and the program ends this process when a reply is late.
//
// Requests and replies are frames on standard input and output
// (templates/evalprotocol.h). The helper ends when its input closes.
#include "scriptengine.h"

#include "templates/evalprotocol.h"

#include <QCoreApplication>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace wensi;
namespace protocol = templates::evalprotocol;

namespace {

bool readAll(int fd, char *to, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, to, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        to += n;
        size -= size_t(n);
    }
    return true;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *from = bytes.constData();
    size_t size = size_t(bytes.size());
    while (size > 0) {
        const ssize_t n = ::write(fd, from, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        from += n;
        size -= size_t(n);
    }
    return true;
}

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The kernel ends the process (SIGXCPU, then SIGKILL) once it has used
// seconds more processor time than now.
void limitProcessorTime(int seconds)
{
    const rlim_t soft = rlim_t(std::ceil(processorSeconds())) + rlim_t(seconds);
    const rlimit limit{soft, soft + 1};
    setrlimit(RLIMIT_CPU, &limit);
}

// Built with a sanitizer the helper's shadow memory would exceed any limit
// on the address space; it then keeps only the processor time limit.
bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    // Nothing of the program's but the two pipes (and its error output):
    // no descriptor it happened to leave open, no privileges to gain, and
    // no life beyond the program's.
    close_range(3, ~0U, 0);
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (!sanitized()) {
        const rlimit space{rlim_t(protocol::kAddressSpace), rlim_t(protocol::kAddressSpace)};
        if (setrlimit(RLIMIT_AS, &space) != 0) {
            std::fprintf(stderr, "wensibao-eval: cannot bound the address space: %s\n", std::strerror(errno));
            return 1;
        }
    }
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    QCoreApplication app(argc, argv);
    eval::ScriptEngine engine;
    for (;;) {
        char header[4];
        if (!readAll(STDIN_FILENO, header, 4))
            return 0;
        const quint32 length = protocol::get32(header);
        if (length > protocol::kMaxFrame)
            return 2;
        QByteArray payload(qsizetype(length), Qt::Uninitialized);
        if (!readAll(STDIN_FILENO, payload.data(), length))
            return 0;
        const std::optional<protocol::Request> request = protocol::decodeRequest(payload);
        if (!request)
            return 2;
        const int limitMs = int(std::min<quint32>(request->timeLimitMs, 60000));
        limitProcessorTime(std::max(protocol::kCpuSecondsPerEvaluation, limitMs / 1000 + 1));
        QString value;
        const protocol::Reply outcome = engine.evaluate(request->expression, limitMs, request->seedA, request->seedB,
                                                        &value);
        if (!writeAll(STDOUT_FILENO, protocol::encodeReply(outcome, value)))
            return 0;
    }
}
