#pragma once

#include "common/gbk.h"
#include "common/rundir.h"

#include <optional>

// The two suggestion libraries: small scrambled files, one per key, that
// the typing monitor shows and the author grows with "存".
namespace wensi::assist {

enum class Library {
    Monitor, // "\db\jian\": keyed by the last N typed characters
    Idiom,   // "\db\cheng\": keyed by the last typed character
};

Gbk libraryFolder(Library library);

// The data path of a key's file. None when the key would not name a file
// inside its folder: empty, holding a path separator, "..", a line break or
// another control character, or a character that a Windows file system
// refuses (< > : " | ? *), so that libraries stay portable.
std::optional<Gbk> libraryFile(Library library, const Gbk &key);

// The text of a library file: deciphered under key and cut at its first
// zero byte; empty when the file is missing, unreadable or 8 bytes or less.
Gbk readLibraryFile(const QString &path, const Gbk &key);

// What the monitor box shows for a key: the file of the key under the
// run directory's library key, or empty.
Gbk lookUp(const RunDir &runDir, Library library, const Gbk &key);

enum class SaveOutcome {
    Written,
    NothingToWrite, // empty text: an existing file stays as it is
    Failed,         // no file name for the key, a missing folder, a failed write
};

// Scrambles text under the library key and writes it atomically over the
// key's file.
SaveOutcome save(const RunDir &runDir, Library library, const Gbk &key, const Gbk &text);

} // namespace wensi::assist
