#include "files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace wensi {

ReadResult readRegularFile(const QString &path, qint64 limit)
{
    // QFileInfo follows links: a link to /dev/zero is a device here.
    const QFileInfo info(path);
    if (!info.exists())
        return {std::nullopt, ReadError::Unreadable};
    if (!info.isFile())
        return {std::nullopt, ReadError::NotRegular};
    if (info.size() > limit)
        return {std::nullopt, ReadError::TooLarge};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, ReadError::Unreadable};
    // The path may have been swapped for something else since it was looked
    // at; what was opened is what counts.
    struct stat opened;
    if (::fstat(file.handle(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return {std::nullopt, ReadError::NotRegular};
    if (opened.st_size > limit)
        return {std::nullopt, ReadError::TooLarge};
    // One read of the known size: readAll() would grow its buffer in steps.
    const qint64 size = opened.st_size;
    QByteArray content(size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(content.data() + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, ReadError::Unreadable};
    // A file that shrank meanwhile gives what is there; one that grew is
    // read up to the size it had.
    content.truncate(got);
    return {std::move(content), ReadError::None};
}

std::optional<QByteArray> readFile(const QString &path)
{
    return readRegularFile(path).content;
}

bool writeFileAtomically(const QString &path, const QByteArray &content, DirectWrite direct)
{
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        return false;
    QSaveFile file(path);
    // QSaveFile falls back to writing in place only when the temporary file
    // cannot be made for want of permission, and only over an existing file.
    file.setDirectWriteFallback(direct == DirectWrite::IfFolderIsReadOnly);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace wensi
