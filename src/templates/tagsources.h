#pragma once

#include "common/gbk.h"
#include "common/rundir.h"

#include <QList>

#include <optional>

// Where the values of tags come from: list files (".m", an INI section named
// after the tag with the count "s" and the values "1" to "n") and data files
// (".bd", one value a line, below "\moban\data\").
//
// The picks here look at the file on disk each time: a file edited between
// two picks is read anew, since the shared cache (filecache.h) is keyed by
// modification time and size. A run draws through RunFiles (runfiles.h)
// instead, which looks each file up once for the whole run.
namespace wensi::templates {

// The list folders of the callers, relative to the run directory.
inline const Gbk kFieldListFolder = QByteArrayLiteral("\\tihuan\\m\\");
inline const Gbk kDataFolder = QByteArrayLiteral("\\moban\\data\\");

// The longest value a list file gives out, in bytes.
constexpr qsizetype kMaxListValue = 10239;

// Whether a tag or category text may name a file in its folder. Tags arrive
// in downloaded packs and fields, so a text that holds "\" or "/" as a
// character (a trail byte 0x5C of a Chinese character is not one), or a path
// part "..", names nothing and gives the empty text.
bool isSafeName(const Gbk &name);

// The folder name that one name byte of a data-file tag stands for. A byte
// that is a character of its own and a safe file name (0x21-0x7E except
// \ / : * ? " < > | .) names itself; every other byte, most often half of a
// Chinese character, names "_" followed by its two lower-case hex digits
// (0xCC names "_cc"), so the lookup is the same on every system.
Gbk dataFolderName(char byte);

// The data-path of the data file of a data-file tag, or nothing for a tag
// that is too short or names no safe file.
std::optional<Gbk> dataFilePath(const Gbk &tag);

// The content of a file below the run directory; nothing when it cannot be
// read. Cached by path, modification time and size.
std::optional<Gbk> readCached(const QString &path);
// Drops every cached copy (measurements of a first pass).
void forgetCachedFiles();

// The value count of a list file: key "s" of the section named tag, 0 when
// missing or not a number.
qint64 listCount(const Gbk &content, const Gbk &tag);
// Value k of a list file, at most kMaxListValue bytes, cut on a character
// boundary; empty when missing.
Gbk listValue(const Gbk &content, const Gbk &tag, qint64 k);

// A list pick: random(1, n), then that value; empty for a missing file,
// section, count or value. folder is relative and ends with "\".
Gbk listPick(const RunDir &runDir, const Gbk &folder, const Gbk &tag);

// The lines of a data file: cut at every "\r\n"; an empty line between two
// separators is a line, a trailing separator adds none.
QList<Gbk> dataLines(const Gbk &content);

// A data-file pick: a random line of the tag's data file; empty when the
// file is missing or holds no line.
Gbk dataFilePick(const RunDir &runDir, const Gbk &tag);

} // namespace wensi::templates
