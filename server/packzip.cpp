/*
 * Builds a pack as a ZIP archive in memory from the files of a folder. zipFolder() collects and
 * sorts the paths, reads each file through readPackFile(), which may convert it, and hands the
 * bytes to libzip. The archive is written to a temporary file when it is closed and is then read
 * back. Every way out before that discards the libzip handle, so no half-made archive is returned.
 */
#include "packzip.h"

#include "common/files.h"
#include "common/gbk.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryFile>

#include <zip.h>

namespace wensi::server {

namespace {

bool isTextFile(const QString &path)
{
    static const QStringList extensions{QStringLiteral("txt"), QStringLiteral("m"),  QStringLiteral("p"),
                                        QStringLiteral("bd"),  QStringLiteral("h"),  QStringLiteral("t"),
                                        QStringLiteral("ini")};
    // Only the part after the last dot counts, in any case: "A.TXT" is text, while a name without
    // a dot is not.
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

} // namespace

std::optional<QByteArray> readPackFile(const QString &path, bool fromUtf8)
{
    auto content = readFile(path);
    // Other files, such as pictures, keep their bytes even with fromUtf8, since decoding them as
    // UTF-8 would destroy them.
    if (content && fromUtf8 && isTextFile(path))
        return encode(QString::fromUtf8(*content));
    return content;
}

std::optional<QByteArray> zipFolder(const QString &folder, bool fromUtf8, QString *error)
{
    // Callers may pass a null error when they do not want the text.
    auto fail = [error](const QString &text) -> std::optional<QByteArray> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    const QDir base(folder);
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // The iterator promises no order; sorting gives the same folder the same order of entries each
    // time.
    files.sort();
    if (files.isEmpty())
        return fail(QStringLiteral("%1 holds no files").arg(folder));

    QTemporaryFile archiveFile;
    if (!archiveFile.open())
        return fail(QStringLiteral("cannot create a temporary file"));
    const QByteArray archivePath = QFile::encodeName(archiveFile.fileName());
    // Closing keeps the file and its name, so that libzip can open it by path. The file is removed
    // when archiveFile goes out of scope, after it has been read back.
    archiveFile.close();

    int zipError = 0;
    // The temporary file exists already with no bytes in it; ZIP_TRUNCATE makes libzip start a new
    // archive instead of reading that one.
    zip_t *zip = zip_open(archivePath.constData(), ZIP_TRUNCATE, &zipError);
    if (!zip)
        return fail(QStringLiteral("libzip cannot create the archive"));
    for (const QString &file : files) {
        const auto content = readPackFile(file, fromUtf8);
        if (!content) {
            zip_discard(zip);
            return fail(QStringLiteral("cannot read %1").arg(file));
        }
        // libzip takes the bytes until the archive is closed.
        void *copy = ::malloc(size_t(std::max<qsizetype>(content->size(), 1)));
        // At least one byte is asked for, because malloc(0) may return null for an empty file;
        // null here thus means that memory ran out.
        if (!copy) {
            zip_discard(zip);
            return fail(QStringLiteral("out of memory"));
        }
        ::memcpy(copy, content->constData(), size_t(content->size()));
        // The last argument, 1, gives the buffer to libzip, which releases it with free(); that is
        // why it comes from malloc. If no source is made, the buffer is still ours to free.
        zip_source_t *source = zip_source_buffer(zip, copy, zip_uint64_t(content->size()), 1);
        if (!source) {
            ::free(copy);
            zip_discard(zip);
            return fail(QStringLiteral("libzip refused %1").arg(file));
        }
        // Raw GBK names, no UTF-8 flag: what the client expects of a pack.
        const QByteArray name = encode(base.relativeFilePath(file));
        if (zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE) < 0) {
            // The archive owns the source only after a successful add. Freeing the source here
            // frees the copied bytes too, so copy must not be freed as well.
            zip_source_free(source);
            zip_discard(zip);
            return fail(QStringLiteral("libzip refused %1").arg(file));
        }
    }
    if (zip_close(zip) != 0) {
        // A failed zip_close() leaves the handle open, so it still has to be discarded.
        zip_discard(zip);
        return fail(QStringLiteral("libzip cannot write the archive"));
    }
    auto archive = readFile(archiveFile.fileName());
    if (!archive)
        return fail(QStringLiteral("cannot read the archive back"));
    return archive;
}

} // namespace wensi::server
