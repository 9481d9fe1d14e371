// wensibao-cli: the front end of the command-line program. A lookup in the
// collection ("corpus grep"), which scripts run over and over, is served
// here, by a program that links no Qt and so starts as fast as grep does;
// every other verb, and every lookup this front end does not read exactly
// as the program would, goes unchanged to the Qt program beside it
// (wensibao-cli-qt), which replaces this process.
#include "corpusrequest.h"

#include "assist/plain/filegrep.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr const char *kProgram = "wensibao-cli-qt";

// The Qt program: beside this one, in the folder /proc/self/exe names (a
// link to this program is followed to where it is installed).
std::string programBeside()
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return kProgram;
    std::string path(self, size_t(n));
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kProgram;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const auto request = wensi::front::corpusRequest(argc, argv)) {
        const bool written = wensi::plain::grepFiles(request->files, request->key.data(),
                                                     static_cast<long long>(request->key.size()), STDOUT_FILENO);
        return written ? 0 : 1;
    }
    const std::string program = programBeside();
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "wensibao-cli: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}
