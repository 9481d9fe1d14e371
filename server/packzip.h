#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace wensi::server {

// Packs the files below folder into a ZIP archive whose entry names are the
// GBK form of their paths, as the client unpacks them. With fromUtf8, the
// text files (.txt .m .p .bd .h .t .ini) are taken as UTF-8 and stored as
// GBK, so that a pack can be written in an editor of today. Links are not
// followed. nullopt when a file cannot be read or the folder holds nothing.
std::optional<QByteArray> zipFolder(const QString &folder, bool fromUtf8, QString *error);

// Reads a text file for a pack, converting it from UTF-8 to GBK when asked.
std::optional<QByteArray> readPackFile(const QString &path, bool fromUtf8);

} // namespace wensi::server
