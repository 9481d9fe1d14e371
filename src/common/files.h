#pragma once

#include "plain/regularfile.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace wensi {

// No file the program reads comes near this size; a chapter of a few
// megabytes is long. Anything larger is refused before it is read.
constexpr qint64 kMaxReadSize = plain::kMaxReadSize;

enum class ReadError {
    None,
    Unreadable, // missing, no permission, or a read that failed
    NotRegular, // a folder, a device (/dev/zero), a pipe or a socket
    TooLarge,   // above the limit
};

// Paths are QStrings in the path form of "nativepath.h": a name that is no
// UTF-8 on disk is reached by its escapes, or by its UTF-8 spelling when the
// name is GBK bytes (native::resolve). Nothing is renamed.

struct ReadResult
{
    std::optional<QByteArray> content;
    ReadError error = ReadError::None;
};

// The whole content of a regular file (a symbolic link is followed to its
// target). A device, a pipe or a folder is never opened, so a link to
// /dev/zero or a named pipe neither reads forever nor blocks; a file above
// limit is not read.
ReadResult readRegularFile(const QString &path, qint64 limit = kMaxReadSize);

// The same, reduced to the content or nothing.
std::optional<QByteArray> readFile(const QString &path);

// Writes a temporary file beside path and renames it over path, so that a
// failed or interrupted write leaves the old content whole. The folder must
// exist. Used for every file the author would miss. A target that exists and
// is no regular file (a folder, a device, a pipe) is refused: renaming over
// it would replace the device rather than write to it.
//
// DirectWrite::IfFolderIsReadOnly lets an existing, writable file in a folder
// where no new file can be made be written in place instead (without the
// temporary file, so not atomically): the author's own documents may live in
// such a folder, and refusing to save them would be worse.
enum class DirectWrite { Never, IfFolderIsReadOnly };
bool writeFileAtomically(const QString &path, const QByteArray &content, DirectWrite direct = DirectWrite::Never);

} // namespace wensi
