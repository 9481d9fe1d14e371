#include "tagsources.h"

#include "common/gbktext.h"
#include "common/ini.h"
#include "common/random.h"

#include <QFile>
#include <QHash>

#include <sys/stat.h>

namespace wensi::templates {

namespace {

struct CachedFile
{
    qint64 mtimeNs = 0;
    qint64 size = 0;
    Gbk content;
};

// Keeps the memory bound: a pass over many lists forgets all and starts
// again rather than growing without end.
constexpr qsizetype kMaxCachedFiles = 4096;
constexpr qint64 kMaxCachedBytes = 32 * 1024 * 1024;

struct FileCache
{
    QHash<QString, CachedFile> files;
    qint64 bytes = 0;
};

FileCache &cache()
{
    static FileCache instance;
    return instance;
}

} // namespace

bool isSafeName(const Gbk &name)
{
    const QString decoded = decode(name);
    if (decoded.contains(u'\\') || decoded.contains(u'/') || decoded.contains(QChar(0)))
        return false;
    return decoded != u".." && decoded != u".";
}

Gbk dataFolderName(char byte)
{
    const auto u = static_cast<unsigned char>(byte);
    static const QByteArrayView unsafe = "\\/:*?\"<>|.";
    if (u >= 0x21 && u <= 0x7E && !unsafe.contains(byte))
        return Gbk(1, byte);
    static const char hex[] = "0123456789abcdef";
    Gbk name("_");
    name += hex[u >> 4];
    name += hex[u & 0xF];
    return name;
}

std::optional<Gbk> dataFilePath(const Gbk &tag)
{
    if (tag.size() < 4 || !isSafeName(tag))
        return std::nullopt;
    return kDataFolder + dataFolderName(tag[2]) + '\\' + dataFolderName(tag[3]) + '\\' + tag + ".bd";
}

std::optional<Gbk> readCached(const QString &path)
{
    // One stat a pick instead of one read: list files are small but a pass
    // over a long text picks from the same few lists thousands of times.
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    FileCache &c = cache();
    if (::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        c.files.remove(path);
        return std::nullopt;
    }
    const qint64 mtimeNs = qint64(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    const qint64 size = qint64(info.st_size);
    const auto hit = c.files.constFind(path);
    if (hit != c.files.constEnd() && hit->mtimeNs == mtimeNs && hit->size == size)
        return hit->content;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const Gbk content = file.readAll();
    if (content.size() != size)
        return content; // changed while being read: do not keep it
    if (c.files.size() >= kMaxCachedFiles || c.bytes + size > kMaxCachedBytes) {
        c.files.clear();
        c.bytes = 0;
    }
    if (hit != c.files.constEnd())
        c.bytes -= hit->size;
    c.files.insert(path, {mtimeNs, size, content});
    c.bytes += size;
    return content;
}

qint64 listCount(const Gbk &content, const Gbk &tag)
{
    bool ok = false;
    const qint64 n = ini::readFrom(content, tag, "s").toLongLong(&ok);
    return ok ? n : 0;
}

Gbk listValue(const Gbk &content, const Gbk &tag, qint64 k)
{
    Gbk value = ini::readFrom(content, tag, Gbk::number(k));
    if (value.size() > kMaxListValue) {
        qsizetype cut = 0;
        while (cut < value.size()) {
            const qsizetype next = cut + unitLength(value, cut);
            if (next > kMaxListValue)
                break;
            cut = next;
        }
        value.truncate(cut);
    }
    return value;
}

Gbk listPick(const RunDir &runDir, const Gbk &folder, const Gbk &tag)
{
    if (!isSafeName(tag))
        return {};
    const auto content = readCached(runDir.path(folder + tag + ".m"));
    const Gbk text = content.value_or(Gbk());
    const qint64 k = random(1, listCount(text, tag));
    return listValue(text, tag, k);
}

QList<Gbk> dataLines(const Gbk &content)
{
    return text::split(content, "\r\n");
}

Gbk dataFilePick(const RunDir &runDir, const Gbk &tag)
{
    const auto path = dataFilePath(tag);
    if (!path)
        return {};
    const QList<Gbk> lines = dataLines(readCached(runDir.path(*path)).value_or(Gbk()));
    if (lines.isEmpty())
        return {};
    return lines.at(random(1, lines.size()) - 1);
}

} // namespace wensi::templates
