#pragma once

#include "common/gbk.h"
#include "common/rundir.h"

#include <QString>

// Field annotations: a note and up to six pictures per field name, kept
// apart from the field groups so that every group holding a field of that
// name shares them. There are three collections, the group classes "1" to
// "3":
//   "\db\zhushi" + class + "\" + name + ".txt"       the note, GBK, as typed
//   "\db\zhutu" + class + "\" + name + "_" + k + ".jpg"  picture k, byte for byte
namespace wensi::fields::annotations {

constexpr int kPictures = 6;

Gbk textPath(const Gbk &groupClass, const Gbk &name);
Gbk picturePath(const Gbk &groupClass, const Gbk &name, int slot);

// Whether the name (and the class) make file names that stay inside their
// folders: no separator ("\" or "/" as characters of their own, not the
// trail byte of 乗), no zero byte and no line break.
bool isUsableName(const Gbk &name);

// The note of a field; empty when there is none.
Gbk readText(const RunDir &runDir, const Gbk &groupClass, const Gbk &name);
// Picture slot (1 to 6) of a field as stored; empty when there is none.
QByteArray readPicture(const RunDir &runDir, const Gbk &groupClass, const Gbk &name, int slot);

enum class SaveResult {
    Saved,
    NoName,        // nothing to save under
    BadName,       // the name would leave its folder
    MissingFolder, // the class folder is not there
    NoPictureFolder, // the note is written, the picture folder is not there
    WriteFailed,
};

// Writes the note and, when picture is not empty and slot is 1 to 6, that
// picture slot; the other slots stay as they are. Without the note's folder
// nothing is written; without the picture folder the note still is.
SaveResult save(const RunDir &runDir, const Gbk &groupClass, const Gbk &name, const Gbk &text,
                const QByteArray &picture, int slot);

// The message after a save: success, or why nothing (or not all) was written.
QString saveMessage(SaveResult result, const Gbk &groupClass);

} // namespace wensi::fields::annotations
