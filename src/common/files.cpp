#include "files.h"

#include <QFile>
#include <QSaveFile>

namespace wensi {

std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One read of the known size: readAll() would grow its buffer in steps.
    const qint64 size = file.size();
    QByteArray content(size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(content.data() + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    content.truncate(got);
    // A file that grew meanwhile, or one whose size is not known (a pipe).
    content += file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return content;
}

bool writeFileAtomically(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace wensi
