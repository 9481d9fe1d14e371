/*
 * Hands out numbered file paths within the folder of the current run and writes texts to them.
 * advanceRotation has to come first in a run: it picks the folder and sets the counter to 0, and
 * take, write and latestLabel work from these two values. Both forms of writeFile end in the one
 * for pieces, which fills a ".part" file and renames it. Being static, they use neither folder nor
 * counter, so a path from take can be written later. Listing, reading and resetting go by an
 * explicit folder number.
 */
#include "backups.h"

#include "common/files.h"
#include "common/ini.h"
#include "common/listers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace wensi::document {

namespace {

const Gbk kRotationFile = QByteArrayLiteral("\\db\\bei\\pei.ini");
const Gbk kSection = QByteArrayLiteral("\xD7\xD4\xB6\xAF\xB1\xB8\xB7\xDD"); // 自动备份
const Gbk kKey = QByteArrayLiteral("\xC4\xBF\xC2\xBC");                   // 目录
const Gbk kRateKey = QByteArrayLiteral("\xCF\xDE\xCB\xD9");               // 限速
const Gbk kCapKey = QByteArrayLiteral("\xC9\xCF\xCF\xDE");                // 上限
constexpr qint64 kDefaultKilobytesPerSecond = 5 * 1024;
constexpr qint64 kDefaultMegabytes = 2 * 1024;

qint64 positive(const Gbk &value, qint64 fallback)
{
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    // Far beyond any disk: the product below stays within 64 bits.
    return ok && n > 0 && n < (qint64(1) << 40) ? n : fallback;
}

} // namespace

Backups::Backups(RunDir runDir)
    : m_runDir(std::move(runDir))
{
}

// The closing separator lets take and read append a file name directly.
QString Backups::folderPath(int folder) const
{
    return m_runDir.path("\\db\\bei\\" + QByteArray::number(folder) + '\\');
}

int Backups::advanceRotation()
{
    const QString file = m_runDir.path(kRotationFile);
    const Gbk stored = ini::read(file, kSection, kKey).trimmed();
    bool ok = false;
    // A missing or unusable number counts as 0 and is then advanced, so the very first run uses
    // folder 1. A stored 9 gives (9 + 1) % 10 = 0.
    int last = stored.toInt(&ok);
    if (!ok || last < 0 || last >= kFolders)
        last = 0;
    m_folder = (last + 1) % kFolders;
    m_counter = 0;
    QDir().mkpath(QFileInfo(file).absolutePath());
    ini::write(file, kSection, kKey, QByteArray::number(m_folder));
    QDir().mkpath(folderPath(m_folder));
    return m_folder;
}

Backups::Limits Backups::limits() const
{
    const QString file = m_runDir.path(kRotationFile);
    // Both limits come out in bytes: the defaults are 5120 * 1024 = 5242880 a second and 2048 *
    // 1024 * 1024 = 2147483648 in all.
    return {positive(ini::read(file, kSection, kRateKey), kDefaultKilobytesPerSecond) * 1024,
            positive(ini::read(file, kSection, kCapKey), kDefaultMegabytes) * 1024 * 1024};
}

QString Backups::take()
{
    return folderPath(m_folder) + QString::number(m_counter++) + QStringLiteral(".txt");
}

bool Backups::write(const Gbk &text)
{
    return writeFile(take(), text);
}

bool Backups::writeFile(const QString &path, const Gbk &text)
{
    return writeFile(path, QList<Gbk>{text});
}

bool Backups::writeFile(const QString &path, const QList<Gbk> &pieces)
{
    // The partial file lies in the same folder, because a rename works only within one file
    // system.
    const QByteArray partial = QFile::encodeName(path + QStringLiteral(".part"));
    const int fd = ::open(partial.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // The pieces go out a batch at a time, not one call each: a long
    // chapter has thousands.
    bool written = true;
    std::vector<iovec> batch;
    for (qsizetype from = 0; written && from < pieces.size();) {
        batch.clear();
        // writev refuses more than IOV_MAX entries. Empty pieces are left out because a call with
        // nothing but empty entries returns 0, which counts as a failure below.
        for (; from < pieces.size() && batch.size() < size_t(IOV_MAX); ++from) {
            if (!pieces.at(from).isEmpty())
                batch.push_back({const_cast<char *>(pieces.at(from).constData()), size_t(pieces.at(from).size())});
        }
        size_t at = 0;
        while (written && at < batch.size()) {
            const ssize_t n = ::writev(fd, batch.data() + at, int(batch.size() - at));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero counts as failure too; going on without progress would loop forever.
            written = n > 0;
            // What a short write left over goes in the next call.
            for (size_t left = size_t(std::max<ssize_t>(n, 0)); written && left > 0;) {
                // With entries of 10 and 20 bytes and n = 15, the first is finished, and the
                // second moves on by 5 and keeps 15.
                iovec &v = batch[at];
                if (left >= v.iov_len) {
                    left -= v.iov_len;
                    ++at;
                } else {
                    v.iov_base = static_cast<char *>(v.iov_base) + left;
                    v.iov_len -= left;
                    left = 0;
                }
            }
        }
    }
    // close stands first so that the descriptor is released even after a failed write.
    written = ::close(fd) == 0 && written;
    // rename(2) replaces the copy of an older run in one step.
    if (!written || std::rename(partial.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(partial.constData());
        return false;
    }
    return true;
}

// The counter has already moved on, so after "0.txt" in folder 3 this gives "3-1".
Gbk Backups::latestLabel() const
{
    return QByteArray::number(m_folder) + '-' + QByteArray::number(m_counter);
}

QList<Gbk> Backups::list(int folder) const
{
    return listers::files(folderPath(folder), QByteArrayLiteral("txt"));
}

// Takes a name as list returns it. A file that cannot be read looks the same as an empty backup.
Gbk Backups::read(int folder, const Gbk &name) const
{
    return readFile(folderPath(folder) + decode(name) + QStringLiteral(".txt")).value_or(Gbk());
}

// The range check keeps the recursive removal to the ten backup folders. The counter stays as it
// is, so resetting the current folder does not restart its numbering.
bool Backups::reset(int folder) const
{
    if (folder < 0 || folder >= kFolders)
        return false;
    QDir dir(folderPath(folder));
    if (dir.exists() && !dir.removeRecursively())
        return false;
    return QDir().mkpath(folderPath(folder));
}

} // namespace wensi::document
