#include "corpusrequest.h"

#include "utf8gbk.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace wensi::front {

namespace {

// The absolute form of a run directory as the program makes it
// (QFileInfo::absoluteFilePath(), then RunDir): the working folder before a
// relative path, "." and ".." and doubled separators taken out by the
// letters, no separator at the end. Nothing for an empty path, a ".." above
// the root, or a working folder that is no plain UTF-8.
std::optional<std::string> absoluteRoot(const std::string &given)
{
    if (given.empty())
        return std::nullopt;
    std::string path = given;
    if (path.front() != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd) || !isPlainName(cwd))
            return std::nullopt;
        path = std::string(cwd) + '/' + path;
    }
    std::vector<std::string_view> parts;
    std::string_view rest(path);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string root;
    for (const std::string_view part : parts) {
        root += '/';
        root += part;
    }
    return root.empty() ? std::string("/") : root;
}

bool isFolder(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether an entry is one the program's file lister counts: anything but a
// folder, a link counting as what it leads to and a broken one as a file.
bool isFileEntry(int folder, const dirent *entry)
{
    if (entry->d_type == DT_DIR)
        return false;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return true;
    struct stat st;
    return !(::fstatat(folder, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode));
}

// The "*.txt" files of a category folder in the program's order (by name,
// as the program compares the names' UTF-16 forms); nothing when a name
// needs the program's own lister (not plain UTF-8: a GBK name on disk).
std::optional<std::vector<std::string>> corpusFiles(const std::string &folder)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    bool plain = true;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == ".." || name.size() < 4 || name.substr(name.size() - 4) != ".txt")
            continue;
        if (!isFileEntry(::dirfd(dir), entry))
            continue;
        if (!isPlainName(name)) {
            plain = false;
            break;
        }
        names.emplace_back(name);
    }
    ::closedir(dir);
    if (!plain)
        return std::nullopt;
    // For characters of the Basic Multilingual Plane, UTF-8 bytes sort as
    // UTF-16 units do.
    std::sort(names.begin(), names.end());
    for (std::string &name : names)
        name = folder + '/' + name;
    return names;
}

} // namespace

std::optional<CorpusRequest> corpusRequest(int argc, char **argv)
{
    if (argc < 4 || std::strcmp(argv[1], "corpus") != 0 || std::strcmp(argv[2], "grep") != 0)
        return std::nullopt;
    std::vector<std::string> args(argv + 3, argv + argc);
    const auto at = std::find(args.begin(), args.end(), std::string("--run-dir"));
    if (at == args.end() || at + 1 == args.end())
        return std::nullopt;
    const std::string given = *(at + 1);
    args.erase(at, at + 2);
    if (args.size() != 2 || args[0].empty())
        return std::nullopt;
    const std::string &category = args[0];
    if (!isPlainName(given) || !isPlainName(category) || category == "." || category == ".."
        || category.find_first_of("/\\") != std::string::npos)
        return std::nullopt;
    std::optional<std::string> key = gbkOfUtf8(args[1]);
    const std::optional<std::string> root = absoluteRoot(given);
    if (!key || !root)
        return std::nullopt;
    const std::string folder = (*root == "/" ? std::string() : *root) + "/db/caiji/" + category;
    if (!isFolder(folder))
        return std::nullopt;
    std::optional<std::vector<std::string>> files = corpusFiles(folder);
    if (!files)
        return std::nullopt;
    return CorpusRequest{std::move(*files), std::move(*key)};
}

} // namespace wensi::front
