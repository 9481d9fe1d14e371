/*
 * Maps a key to a file in one of two folders and reads or writes the scrambled text kept there.
 * lookUp and save both get their path from libraryFile, which turns down unsuitable keys before
 * any file is touched. Both also take their cipher key from scrambleKey, so saved text reads back
 * as long as that setting stays the same.
 */
#include "libraries.h"

#include "scrambler.h"

#include "common/files.h"

namespace wensi::assist {

Gbk libraryFolder(Library library)
{
    return library == Library::Monitor ? QByteArray("\\db\\jian\\") : QByteArray("\\db\\cheng\\");
}

std::optional<Gbk> libraryFile(Library library, const Gbk &key)
{
    // The raw bytes can be searched for dots, because the second byte of a GBK double-byte
    // character is at least 0x40 and a dot is 0x2E.
    if (key.isEmpty() || key.contains(".."))
        return std::nullopt;
    // Checked on the decoded characters, so that a trail byte 0x5C or 0x7C
    // inside a character (乗 81 5c) is no separator.
    const QString name = decode(key);
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"\\/<>:\"|?*").contains(c))
            return std::nullopt;
    }
    return libraryFolder(library) + key + ".t";
}

Gbk readLibraryFile(const QString &path, const Gbk &key)
{
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        return {};
    Gbk text = decipher(*bytes, key);
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

Gbk lookUp(const RunDir &runDir, Library library, const Gbk &key)
{
    const std::optional<Gbk> file = libraryFile(library, key);
    if (!file)
        return {};
    return readLibraryFile(runDir.path(*file), scrambleKey(runDir, ScrambleKey::Library));
}

SaveOutcome save(const RunDir &runDir, Library library, const Gbk &key, const Gbk &text)
{
    const std::optional<Gbk> file = libraryFile(library, key);
    if (!file)
        return SaveOutcome::Failed;
    const QByteArray bytes = encipher(text, scrambleKey(runDir, ScrambleKey::Library));
    if (bytes.isEmpty())
        return SaveOutcome::NothingToWrite;
    return writeFileAtomically(runDir.path(*file), bytes) ? SaveOutcome::Written : SaveOutcome::Failed;
}

} // namespace wensi::assist
