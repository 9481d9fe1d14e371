#include "tagsources.h"

#include "common/files.h"
#include "common/gbktext.h"
#include "common/ini.h"
#include "common/nativepath.h"
#include "common/random.h"

#include <QHash>

#include <sys/stat.h>

namespace wensi::templates {

namespace {

// A file as last read, with the list lookups already made in it, so that a
// pass picking thousands of times from a few lists parses each once.
struct CachedFile
{
    qint64 mtimeNs = 0;
    qint64 size = 0;
    Gbk content;
    QHash<Gbk, qint64> counts;
    QHash<QPair<Gbk, qint64>, Gbk> values;
};

// Keeps the memory bound: a pass over many lists forgets all and starts
// again rather than growing without end.
constexpr qsizetype kMaxCachedFiles = 4096;
constexpr qint64 kMaxCachedBytes = 32 * 1024 * 1024;
constexpr qsizetype kMaxCachedPaths = 16384;

struct FileCache
{
    QHash<QByteArray, CachedFile> files; // by native path
    qint64 bytes = 0;
    QHash<QPair<QString, Gbk>, QByteArray> paths; // (root, data path) -> native path
};

FileCache &cache()
{
    static FileCache instance;
    return instance;
}

QByteArray nativePathOf(const RunDir &runDir, const Gbk &relative)
{
    FileCache &c = cache();
    const QPair<QString, Gbk> key(runDir.root(), relative);
    const auto hit = c.paths.constFind(key);
    if (hit != c.paths.constEnd())
        return *hit;
    if (c.paths.size() >= kMaxCachedPaths)
        c.paths.clear();
    // A list file whose name is GBK bytes on disk is read under that name.
    const QByteArray native = native::resolve(runDir.path(relative));
    c.paths.insert(key, native);
    return native;
}

// The file at a native path as it is on disk now, or nullptr when it cannot
// be read. One stat a look instead of one read: the entry is used only while
// modification time and size are those it was read with.
CachedFile *lookUp(const QByteArray &native)
{
    struct stat info;
    FileCache &c = cache();
    if (::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        const auto gone = c.files.find(native);
        if (gone != c.files.end()) {
            c.bytes -= gone->size;
            c.files.erase(gone);
        }
        return nullptr;
    }
    const qint64 mtimeNs = qint64(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    const qint64 size = qint64(info.st_size);
    auto hit = c.files.find(native);
    if (hit != c.files.end() && hit->mtimeNs == mtimeNs && hit->size == size)
        return &*hit;
    std::optional<QByteArray> content = readFile(native::pathString(native));
    if (!content)
        return nullptr;
    CachedFile fresh{mtimeNs, size, std::move(*content), {}, {}};
    // Changed while being read: use what was read, keep nothing.
    static CachedFile transient;
    if (fresh.content.size() != size) {
        transient = std::move(fresh);
        return &transient;
    }
    if (hit != c.files.end()) {
        c.bytes -= hit->size;
        c.files.erase(hit);
    }
    if (c.files.size() >= kMaxCachedFiles || c.bytes + size > kMaxCachedBytes) {
        c.files.clear();
        c.bytes = 0;
    }
    c.bytes += size;
    return &*c.files.insert(native, std::move(fresh));
}

qint64 cachedCount(CachedFile &file, const Gbk &tag)
{
    const auto hit = file.counts.constFind(tag);
    if (hit != file.counts.constEnd())
        return *hit;
    const qint64 n = listCount(file.content, tag);
    file.counts.insert(tag, n);
    return n;
}

Gbk cachedValue(CachedFile &file, const Gbk &tag, qint64 k)
{
    const QPair<Gbk, qint64> key(tag, k);
    const auto hit = file.values.constFind(key);
    if (hit != file.values.constEnd())
        return *hit;
    const Gbk value = listValue(file.content, tag, k);
    file.values.insert(key, value);
    return value;
}

} // namespace

bool isSafeName(const Gbk &name)
{
    // "/" is never part of a character; a 0x5C byte may be, so only then is
    // the name walked character by character.
    if (!name.contains('/') && !name.contains('\\') && !name.contains('\0'))
        return name != "." && name != "..";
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
    const CachedFile *file = lookUp(native::resolve(path));
    if (!file)
        return std::nullopt;
    return file->content;
}

void forgetCachedFiles()
{
    cache().files.clear();
    cache().bytes = 0;
    cache().paths.clear();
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
    CachedFile *file = lookUp(nativePathOf(runDir, folder + tag + ".m"));
    const qint64 k = random(1, file ? cachedCount(*file, tag) : 0);
    return file ? cachedValue(*file, tag, k) : Gbk();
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
    const CachedFile *file = lookUp(nativePathOf(runDir, *path));
    const QList<Gbk> lines = dataLines(file ? file->content : Gbk());
    if (lines.isEmpty())
        return {};
    return lines.at(random(1, lines.size()) - 1);
}

} // namespace wensi::templates
