#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace wensi {

// The whole content of a file, or nothing when it cannot be read.
std::optional<QByteArray> readFile(const QString &path);

// Writes a temporary file beside path and renames it over path, so that a
// failed or interrupted write leaves the old content whole. The folder must
// exist. Used for every file the author would miss.
bool writeFileAtomically(const QString &path, const QByteArray &content);

} // namespace wensi
