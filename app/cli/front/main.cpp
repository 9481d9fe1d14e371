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
// link to this program is followed to where it is installed); without
// /proc, in the folder of the name it was started by, or else on the PATH,
// as this one was found.
std::string programBeside(const char *startedAs)
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, size_t(n)) : std::string(startedAs ? startedAs : "");
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(kProgram) : path.substr(0, slash + 1) + kProgram;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const auto request = wensi::front::corpusRequest(argc, argv)) {
        const bool written = wensi::plain::grepFiles(request->files, request->key.data(),
                                                     static_cast<long long>(request->key.size()), STDOUT_FILENO);
        return written ? 0 : 1;
    }
    const std::string program = programBeside(argv[0]);
    if (program.find('/') == std::string::npos)
        ::execvp(program.c_str(), argv);
    else
        ::execv(program.c_str(), argv);
    std::fprintf(stderr, "wensibao-cli: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}
