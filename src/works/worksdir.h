#pragma once

#include "common/gbk.h"
#include "common/nativepath.h"
#include "common/rundir.h"
#include "fields/treecontent.h"

#include <QList>
#include <QString>

#include <optional>

// The works directory on disk: one work file per novel in "\db\mulu\" that
// holds the novel's folder exactly as the author typed it, and beside it an
// optional chapter-format file with the chapter tree as the author arranged
// it.
//
// Folders are Linux paths. Where a Windows folder ends in "\", ours ends in
// the separator: "/" (a trailing "\" that is a character of its own counts
// too, so a folder typed the old way still works); a folder that ends in
// neither gets "/" appended when it is used.
namespace wensi::works {

inline constexpr char kSeparator = '/';

// "\db\mulu\" + name + ".txt" and + "_g.p".
Gbk workFile(const Gbk &name);
Gbk formatFile(const Gbk &name);

// Whether text contains a path separator ("/" or "\") as a character of its
// own; the "\" inside a double-byte character (乗, 81 5c) is none.
bool containsSeparator(const Gbk &text);
// Whether text ends in a separator that is a character of its own.
bool endsInSeparator(const Gbk &text);

// A work name names a file in "\db\mulu\" only if it holds no separator: a
// name like "../x" would write outside the works folder. The empty name is
// allowed (it makes the file ".txt").
bool isValidWorkName(const Gbk &name);

// The works list: the names of the work files, in file-name order.
QList<Gbk> workNames(const RunDir &runDir);

// Writes folder as the work file of name, creating or replacing it. False
// for a name that is not valid or a failed write.
bool saveWork(const RunDir &runDir, const Gbk &name, const Gbk &folder);

// The folder of a work as the label shows it: the work file's text with the
// separator appended when it does not end in one. A missing work file reads
// as empty text and gives "/".
Gbk workFolder(const RunDir &runDir, const Gbk &name);

// The ".txt" files of a folder by their names on disk, in natural order
// (common/naturalorder.h) of the names as shown; of two spellings of one name
// the UTF-8 one comes first. Nothing on disk changes.
QList<native::NativeName> chapterFiles(const Gbk &folder);

// The value of a listed chapter item whose file name on disk is GBK bytes
// rather than UTF-8; it opens that file even where the UTF-8 spelling of the
// name exists too. Items of UTF-8 names have value 0.
inline constexpr qint32 kGbkNamedChapter = 1;

// What activating a work shows.
struct Activation
{
    Gbk folder;                          // ends in a separator
    QList<fields::TreeRecord> chapters;  // the tree, pre-order
    bool fromFormat = false;             // read from the chapter-format file
    QList<native::NativeName> listed;    // the folder listing (empty when fromFormat)
};

// The chapter tree of a work: its chapter-format file when there is one,
// otherwise the ".txt" files of its folder (chapterFiles) as root items with
// image 0 and the value kGbkNamedChapter for a name in GBK bytes.
Activation activate(const RunDir &runDir, const Gbk &name);

// The file of a chapter: the activated folder, the caption and ".txt",
// whatever the item's depth, in the path form of common/nativepath.h that
// names exactly one file on disk: the caption's UTF-8 spelling, or its GBK
// bytes where only they exist (gbkName: the GBK bytes first); the UTF-8
// spelling when neither exists. Nothing when
// the caption holds a separator and the file would lie outside the folder.
std::optional<QString> chapterPath(const Gbk &folder, const Gbk &caption, bool gbkName = false);

// The chapter-format file of a work: written by "存格式", removed by "删格式"
// (a missing file is no failure).
bool saveFormat(const RunDir &runDir, const Gbk &name, const QList<fields::TreeRecord> &chapters);
void deleteFormat(const RunDir &runDir, const Gbk &name);

// Picking a folder: the path box gets the folder with its separator, the
// name box the folder's last component.
struct PickedFolder
{
    Gbk pathBox;
    Gbk nameBox;
    QList<native::NativeName> chapters; // the ".txt" files of the folder (chapterFiles)
};
PickedFolder pickFolder(const Gbk &folder);

} // namespace wensi::works
