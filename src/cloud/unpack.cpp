#include "unpack.h"

#include "common/gbk.h"
#include "common/gbktext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstring>

#include <optional>

#include <zip.h>

#include <sys/stat.h>

namespace wensi::cloud {

namespace {

struct Archive
{
    zip_t *zip = nullptr;
    ~Archive()
    {
        if (zip)
            zip_discard(zip);
    }
};

// The folders and the file name of an entry below the unpack folder, or
// nothing when the entry must not be written. Names are GBK unless the
// entry carries the UTF-8 flag.
std::optional<QStringList> entryPath(const QByteArray &raw, bool utf8)
{
    QByteArray name = raw;
    name.replace('\\', '/');
    if (name.isEmpty() || name.startsWith('/') || name.contains('\0'))
        return std::nullopt;
    // A drive ("C:") would name another root on some systems.
    if (name.size() >= 2 && name.at(1) == ':')
        return std::nullopt;
    QStringList parts;
    for (const QByteArray &part : name.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..")
            return std::nullopt;
        if (utf8) {
            QStringDecoder fromUtf8(QStringDecoder::Utf8);
            const QString name = fromUtf8(part);
            if (fromUtf8.hasError())
                return std::nullopt;
            parts.append(name);
        } else {
            parts.append(decode(part));
        }
    }
    return parts;
}

// Whether the name of entry index is flagged UTF-8 (general purpose bit
// 11). libzip does not hand out the flag; read strictly, it gives a flagged
// name as stored and converts any other from CP437, which changes every name
// with a byte above 0x7F. A name of ASCII alone reads the same either way.
bool isUtf8Name(zip_t *zip, zip_uint64_t index, const char *raw)
{
    const char *strict = zip_get_name(zip, index, ZIP_FL_ENC_STRICT);
    return strict && std::strcmp(strict, raw) == 0;
}

bool isLink(zip_t *zip, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0)
        return false;
    if (system != ZIP_OPSYS_UNIX)
        return false;
    const mode_t mode = mode_t(attributes >> 16);
    return S_ISLNK(mode) || ((mode & S_IFMT) != 0 && !S_ISREG(mode) && !S_ISDIR(mode));
}

} // namespace

UnpackResult unpackArchive(const QString &archive, const QString &folder, const UnpackLimits &limits,
                           const std::function<void(int, int)> &progress)
{
    UnpackResult result;
    Archive a;
    int error = 0;
    a.zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!a.zip)
        return result;
    const zip_int64_t count = zip_get_num_entries(a.zip, 0);
    if (count < 0)
        return result;
    if (count > limits.entries) {
        result.outcome = UnpackOutcome::TooLarge;
        return result;
    }
    // The sizes the archive declares are checked before anything is
    // written, and the bytes actually inflated while writing.
    qint64 declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(a.zip, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0)
            return result;
        if (st.valid & ZIP_STAT_SIZE)
            declared += qint64(st.size);
        if (declared > limits.totalBytes) {
            result.outcome = UnpackOutcome::TooLarge;
            return result;
        }
    }

    const QString root = QDir(folder).absolutePath();
    qint64 inflated = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        const char *rawName = zip_get_name(a.zip, index, ZIP_FL_ENC_RAW);
        const auto parts = rawName ? entryPath(QByteArray(rawName), isUtf8Name(a.zip, index, rawName)) : std::nullopt;
        const bool folderEntry = rawName && QByteArray(rawName).endsWith('/');
        if (!parts || isLink(a.zip, index)) {
            ++result.refused;
            if (progress)
                progress(int(i + 1), int(count));
            continue;
        }
        if (parts->isEmpty()) {
            if (progress)
                progress(int(i + 1), int(count));
            continue;
        }
        const QString path = root + u'/' + parts->join(u'/');
        if (folderEntry) {
            QDir().mkpath(path);
        } else {
            QDir().mkpath(QFileInfo(path).absolutePath());
            zip_file_t *entry = zip_fopen_index(a.zip, index, 0);
            QFile out(path);
            // A folder, or anything but a plain file, already at that
            // place is left alone.
            const QFileInfo existing(path);
            const bool blocked = existing.exists() && (!existing.isFile() || existing.isSymLink());
            if (entry && !blocked && out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                char buffer[65536];
                zip_int64_t got = 0;
                bool ok = true;
                bool cancelled = false;
                while ((got = zip_fread(entry, buffer, sizeof buffer)) > 0) {
                    if (limits.cancelled && limits.cancelled->load()) {
                        cancelled = true;
                        break;
                    }
                    inflated += got;
                    if (inflated > limits.totalBytes) {
                        ok = false;
                        break;
                    }
                    out.write(buffer, got);
                }
                out.close();
                if (cancelled) {
                    out.remove();
                    zip_fclose(entry);
                    result.outcome = UnpackOutcome::Cancelled;
                    return result;
                }
                if (!ok) {
                    out.remove();
                    zip_fclose(entry);
                    result.outcome = UnpackOutcome::TooLarge;
                    return result;
                }
                if (got < 0)
                    out.remove();
                else
                    ++result.written;
            } else {
                ++result.refused;
            }
            if (entry)
                zip_fclose(entry);
        }
        if (progress)
            progress(int(i + 1), int(count));
    }
    result.outcome = UnpackOutcome::Done;
    return result;
}

} // namespace wensi::cloud
