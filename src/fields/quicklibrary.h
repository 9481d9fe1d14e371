#pragma once

#include "common/gbk.h"
#include "common/rundir.h"

#include <QList>
#include <QString>

#include <optional>

// Quick replacement libraries: one file per library in "\tihuan\", named by
// its reference "[name]" + ".h", one alternative a line. A code typed into
// the chapter is later replaced by a line drawn from its library.
namespace wensi::fields {

inline const Gbk kQuickFolder = QByteArrayLiteral("\\tihuan\\");

// The data-path of the library a reference names, or nothing when the
// reference holds "\" or "/" (a character, not a trail byte) or is a path
// part "." or "..": references come from fields and downloaded packs and
// must not reach outside the folder.
std::optional<Gbk> libraryPath(const Gbk &reference);

// The references of every library file, in file-system order.
QList<Gbk> listLibraries(const RunDir &runDir);

// A library's text; empty when missing or unreadable.
Gbk readLibrary(const RunDir &runDir, const Gbk &reference);

// The alternatives of a library text: cut at every "\r\n"; an empty line
// between two breaks is an (empty) alternative, a final break starts none.
QList<Gbk> libraryLines(const Gbk &text);

// Writes text as the library [name], replacing it; false when the name
// names no file in the folder or the write failed.
bool saveLibrary(const RunDir &runDir, const Gbk &name, const Gbk &text);

// A list entry without its first and last character: the bare name of a
// reference.
Gbk bareName(const Gbk &entry);

struct Draw
{
    Gbk libraryText; // what the library box shows after the draw
    Gbk line;        // the drawn line, empty on failure
    bool ok = false; // false: the library is missing or has no line
};

// Draws one line of the library with equal chance. The caller seeds the
// generator where it wants draws tied to the clock.
Draw drawLine(const RunDir &runDir, const Gbk &reference);

// The message shown when a library gives no line.
QString drawErrorText(const Gbk &reference);

// The two fields of "一键转换到字段" for the name: the code itself and the
// code rule that replaces it.
QList<Gbk> codeFieldCaptions(const Gbk &name);

} // namespace wensi::fields
