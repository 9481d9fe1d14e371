#pragma once

#include "gbk.h"
#include "nativepath.h"

#include <QList>
#include <QString>

// Fill a list from a folder: the base names of the files of one extension,
// or the names of the sub-folders, as GBK text, in file-name order (the file
// system's own order is arbitrary on Linux; a fixed order keeps icon strips
// and lists the same from run to run). A missing folder gives an empty list.
// Listing changes nothing on disk. An entry whose name on disk is not UTF-8
// (GBK bytes, as archives made on Windows unpack) is listed by its GBK text,
// which is its name as it stands; the file functions of "files.h" reach it
// by that name (native::resolve). Where both spellings of one name exist,
// the name is listed once and opens the UTF-8 one; the works directory,
// which must tell them apart, lists by name on disk (nativeFiles() below).
namespace wensi::listers {

// Base names of the plain files named "*." + extension. The extension is
// compared with its case: a caller rebuilds the path as folder + name + "." +
// extension, and on this file system "a.TXT" would not give back the file.
QList<Gbk> files(const QString &folder, const Gbk &extension);

// Names of the sub-folders, without "." and "..". An entry's numeric value
// in a list is its position.
QList<Gbk> folders(const QString &folder);

// The matching files by their names on disk, both spellings of a name
// included, in the file system's order: for the caller to sort.
QList<native::NativeName> nativeFiles(const QString &folder, const Gbk &extension);

} // namespace wensi::listers
