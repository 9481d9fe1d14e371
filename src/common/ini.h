#pragma once

#include "gbk.h"

#include <QString>

// Settings files with the semantics of Windows private-profile files, on
// GBK bytes: section and key names compare without regard to ASCII case and
// with surrounding blanks trimmed; a missing file, section or key reads as
// the default; writing creates file, section and key and keeps every other
// line as it was. Files are written atomically.
namespace wensi::ini {

Gbk read(const QString &file, const Gbk &section, const Gbk &key, const Gbk &fallback = {});
bool write(const QString &file, const Gbk &section, const Gbk &key, const Gbk &value);

// The same operations on the text of a file already in memory.
Gbk readFrom(const Gbk &content, const Gbk &section, const Gbk &key, const Gbk &fallback = {});
Gbk writeInto(const Gbk &content, const Gbk &section, const Gbk &key, const Gbk &value);

} // namespace wensi::ini
