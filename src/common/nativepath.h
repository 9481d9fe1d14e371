#pragma once

#include "gbk.h"

#include <QByteArray>
#include <QList>
#include <QString>

// File names as the disk keeps them. On Linux a name is any string of bytes:
// most are UTF-8, but an archive made on Windows, an old copy or a tool of
// another system leaves GBK bytes or bytes that are no character at all.
// Qt reads names as UTF-8 and cannot reach the others, so the program names
// every file through this layer and never renames one to make it reachable.
//
// A path as a QString carries such a name with the escape the text uses:
// each byte that is no part of well-formed UTF-8 is the code point
// U+F0000 + byte (U+F0080..U+F00FF). pathString() and pathBytes() turn
// bytes into that form and back without loss; the file functions of
// "files.h" and the listers take it. Widgets show shownPath() instead.
namespace wensi::native {

// The path form of a name or path on disk: UTF-8 decoded, every other byte
// escaped. A UTF-8 sequence for one of the escape code points themselves is
// escaped byte by byte, so pathBytes() gives back the same bytes.
QString pathString(QByteArrayView bytes);
// The bytes of a path form: escapes as their byte, everything else UTF-8.
QByteArray pathBytes(QStringView path);

// A name as the author reads it: UTF-8 as it stands, any other name read as
// GBK (a byte that is no character there stays an escape).
QString shownName(QByteArrayView bytes);
// A path form as the author reads it, each folder and name by shownName().
QString shownPath(const QString &path);

// The bytes on disk that a path names. The program keeps names as GBK text
// and builds paths from it, so a name that is GBK bytes on disk arrives in
// its UTF-8 spelling: where the path does not exist as it stands, each part
// is looked up in its folder, the exact spelling first, then the GBK one;
// a part present in neither keeps the exact spelling (a file yet to be made
// gets a UTF-8 name).
QByteArray resolve(const QString &path);

// Whether the file or folder a path names (resolve()) is there; a link
// counts as what it leads to.
bool exists(const QString &path);

// Makes a folder and the folders above it that are missing, each under the
// spelling resolve() gives: inside a folder whose name is GBK bytes, not
// beside it in a second folder of the UTF-8 spelling. True when the folder
// is there afterwards.
bool makeFolders(const QString &path);

// One entry of a folder by its name on disk.
struct NativeName
{
    QByteArray bytes; // the name on disk (without the suffix the lister was asked for)

    bool isUtf8() const { return QByteArrayView(bytes).isValidUtf8(); }
    // The name as the program's GBK text: a UTF-8 name in GBK, any other
    // name as it stands (it is taken to be GBK).
    Gbk gbk() const;
    QString shown() const { return shownName(bytes); }
    // The path form of the name, which reaches this entry and no other.
    QString path() const { return pathString(bytes); }

    friend bool operator==(const NativeName &, const NativeName &) = default;
};

enum class EntryKind { Files, Folders };

// The entries of a folder in the order the file system gives them, without
// "." and "..". Files: every entry that is no folder (links followed), whose
// name ends in suffix (".txt"; compared byte for byte, with its case),
// listed without it. Folders: the sub-folders (links followed); the suffix
// is not used. A folder that cannot be read gives nothing.
QList<NativeName> entries(const QString &folder, EntryKind kind, QByteArrayView suffix = {});

} // namespace wensi::native
