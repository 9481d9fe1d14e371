#pragma once

#include "common/gbk.h"

#include <QList>

// The byte form of a whole tree: one record per item in pre-order, with no
// header, count or trailer. Field group files (".z") and the chapter-format
// files of the works directory hold exactly this.
//
// One record, numbers little-endian, n the caption's length:
//   caption (n bytes, no 0x00) | 0x00 | image (i32) | selected image (i32)
//   | value (i32) | flags (u32: bit 0 bold, bit 1 expanded, bits 28-31 check
//   state) | depth (i32, 1 for a root item)
namespace wensi::fields {

// One item of a tree with everything the tree content keeps of it.
struct TreeRecord
{
    Gbk caption;
    qint32 image = 0;
    qint32 selectedImage = 0;
    qint32 value = 0;
    bool bold = false;
    bool expanded = false;
    quint8 check = 0; // 0-15
    qint32 depth = 1;

    friend bool operator==(const TreeRecord &, const TreeRecord &) = default;
};

// Longest caption a record holds; longer captions are cut when written.
inline constexpr qsizetype kMaxCaptionBytes = 510;
// Bytes of a record besides its caption.
inline constexpr qsizetype kRecordOverhead = 21;

// The caption as a record stores it: up to the first 0x00 byte (which would
// end the caption early and shift every number after it), then cut to at
// most 510 bytes at a character boundary, so that no half character is
// written.
Gbk storedCaption(const Gbk &caption);

// Writes records given in pre-order with their depths as they stand.
Gbk writeTreeContent(const QList<TreeRecord> &records);

// Reads tree content into records in pre-order whose depths are the depths
// of the tree the levels build (1 for a root, the parent's plus 1 below):
// depths in the data are only compared with one another, so a gap (1, 3)
// makes a child of the last item and a depth between two open levels
// (1, 3, 2) a sibling of the deeper item. A record that is cut short ends
// the reading; every whole record before it is kept.
QList<TreeRecord> readTreeContent(const Gbk &bytes);

// The records exactly as stored, depths as written, up to the first record
// that is cut short: for inspecting a file.
QList<TreeRecord> readStoredRecords(const Gbk &bytes);

// The parent of each record of a pre-order list (its item index, -1 for a
// root item), from the depths.
QList<int> parentIndices(const QList<TreeRecord> &records);

} // namespace wensi::fields
