#include "corpusgrep.h"

#include "plain/filegrep.h"

#include "common/nativepath.h"

#include <string>
#include <vector>

namespace wensi::assist {

bool grepCategory(const Corpus &corpus, const Gbk &category, QByteArrayView key, int fd)
{
    // The files by their names on disk, then the lookup the command-line
    // front end runs too.
    const QList<Gbk> names = corpus.files(category);
    std::vector<std::string> paths;
    paths.reserve(size_t(names.size()));
    for (const Gbk &name : names) {
        const QByteArray native = native::resolve(corpus.filePath(category, name));
        paths.emplace_back(native.constData(), size_t(native.size()));
    }
    return plain::grepFiles(paths, key.data(), key.size(), fd);
}

} // namespace wensi::assist
