#pragma once

#include "gbk.h"

#include <QList>
#include <QString>

// Fill a list from a folder: the base names of the files of one extension,
// or the names of the sub-folders, as GBK text, in file-name order (the file
// system's own order is arbitrary on Linux; a fixed order keeps icon strips
// and lists the same from run to run). A missing folder gives an empty list.
// An entry whose name on disk is GBK bytes rather than UTF-8 (unpacked from
// an archive made on Windows) is renamed to the UTF-8 spelling of that name
// and listed with the rest, so that the listed name opens it; one whose
// UTF-8 spelling is taken already is left as it is and not listed.
namespace wensi::listers {

// Base names of the plain files named "*." + extension. The extension is
// compared with its case: a caller rebuilds the path as folder + name + "." +
// extension, and on this file system "a.TXT" would not give back the file.
QList<Gbk> files(const QString &folder, const Gbk &extension);

// Names of the sub-folders, without "." and "..". An entry's numeric value
// in a list is its position.
QList<Gbk> folders(const QString &folder);

} // namespace wensi::listers
