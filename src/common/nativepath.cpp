/*
 * Turns QString paths into the exact bytes of file names and hands them straight to the POSIX
 * calls, so Qt's own file-name conversion takes no part. exists(), makeFolders() and entries()
 * first pass their path through resolve(), which probes the disk with lstat() to choose between
 * the UTF-8 and the GBK spelling. No result is kept between calls, so an answer holds only for the
 * disk as it was at that moment.
 */
#include "nativepath.h"

#include "plain/utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace wensi::native {

namespace {

constexpr char32_t kEscapeBase = 0xF0000;

bool isEscape(char32_t c)
{
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF;
}


void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

// Works on UTF-16 units without decoding: U+F0080 is the pair DB80 DC80 and U+F00FF is DB80 DCFF,
// so one high surrogate and a range of low ones cover every escape.
bool holdsEscape(QStringView path)
{
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        if (path[i].unicode() == 0xDB80 && path[i + 1].unicode() >= 0xDC80 && path[i + 1].unicode() <= 0xDCFF)
            return true;
    }
    return false;
}

// lstat() does not follow links, so a broken link still counts as present and resolve() keeps its
// spelling; exists() uses stat() and answers false for it.
bool present(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// Whether an entry of a folder is one of the kind asked for; a link counts
// as what it leads to, a broken link as a file.
bool isOfKind(int folder, const dirent *entry, EntryKind kind)
{
    bool isFolder = entry->d_type == DT_DIR;
    // Some file systems report no type (DT_UNKNOWN), so the entry itself is asked. A failed
    // fstatat() leaves isFolder false.
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
        struct stat st;
        isFolder = ::fstatat(folder, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    return isFolder == (kind == EntryKind::Folders);
}

} // namespace

QString pathString(QByteArrayView bytes)
{
    QString result;
    result.reserve(bytes.size());
    const std::string_view view(bytes.data(), size_t(bytes.size()));
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const auto [c, length] = plain::utf8At(view, size_t(pos));
        // The bytes F3 B0 82 80 are valid UTF-8 for U+F0080. Taken as that character, they would
        // come back from pathBytes() as the single byte 80, so they become four escapes instead.
        if (length > 0 && !isEscape(c)) {
            result.append(QChar::fromUcs4(c));
            pos += qsizetype(length);
        } else {
            result.append(QChar::fromUcs4(kEscapeBase + uchar(bytes[pos])));
            ++pos;
        }
    }
    return result;
}

QByteArray pathBytes(QStringView path)
{
    QByteArray result;
    result.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        char32_t c = path[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(path[i], path[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate has no UTF-8 form and cannot survive the round trip; pathString()
            // never produces one.
            c = QChar::ReplacementCharacter;
        }
        if (isEscape(c))
            result.append(char(c - kEscapeBase));
        else
            appendUtf8(result, c);
    }
    return result;
}

QString shownName(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return decode(bytes.toByteArray());
}

QString shownPath(const QString &path)
{
    if (!holdsEscape(path))
        return path;
    QStringList shown;
    // Split before decoding, since each part may be in a different encoding. The byte 2F is never
    // part of a longer UTF-8 or GBK character.
    for (const QByteArray &part : pathBytes(path).split('/'))
        shown.append(shownName(part));
    return shown.join(u'/');
}

QByteArray resolve(const QString &path)
{
    const QByteArray exact = pathBytes(path);
    if (exact.isEmpty() || present(exact))
        return exact;
    QByteArray result;
    const QList<QStringView> parts = QStringView(path).split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result.append('/');
        const QStringView part = parts[i];
        const QByteArray spelled = pathBytes(part);
        // Each part is probed below the spelling already chosen for its parents. "/a/b" splits
        // into "", "a" and "b"; the empty first part yields the leading slash.
        if (part.isEmpty() || part == u"." || part == u".." || present(result + spelled)) {
            result.append(spelled);
            continue;
        }
        const Gbk gbk = encode(part.toString());
        // For an ASCII name both spellings are equal, and the second probe is skipped.
        result.append(gbk != spelled && present(result + gbk) ? gbk : spelled);
    }
    return result;
}

bool exists(const QString &path)
{
    struct stat st;
    return ::stat(resolve(path).constData(), &st) == 0;
}

bool makeFolders(const QString &path)
{
    const QByteArray bytes = resolve(path);
    // Starting at 1 passes over a leading slash: "/a/b" makes "/a", then "/a/b". mkdir() fails on
    // folders that already exist, so its results are ignored and the final stat() decides.
    for (qsizetype slash = bytes.indexOf('/', 1); slash >= 0; slash = bytes.indexOf('/', slash + 1))
        ::mkdir(bytes.left(slash).constData(), 0777);
    ::mkdir(bytes.constData(), 0777);
    struct stat st;
    return ::stat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

Gbk NativeName::gbk() const
{
    return isUtf8() ? encode(QString::fromUtf8(bytes)) : bytes;
}

QList<NativeName> entries(const QString &folder, EntryKind kind, QByteArrayView suffix)
{
    QList<NativeName> result;
    DIR *dir = ::opendir(resolve(folder).constData());
    if (!dir)
        return result;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (!isOfKind(::dirfd(dir), entry, kind))
            continue;
        if (kind == EntryKind::Files && !name.endsWith(suffix))
            continue;
        // The name is copied because the next readdir() may overwrite the entry. A file called
        // just ".txt" is listed with an empty name when that is the suffix.
        result.append({name.chopped(kind == EntryKind::Files ? suffix.size() : 0).toByteArray()});
    }
    ::closedir(dir);
    return result;
}

} // namespace wensi::native
