#pragma once

#include "common/plain/gbktables.h"

#include <QtGlobal>

#include <vector>

namespace wensi::gbktables {

// The tables as the system's GB18030 codec gives them now: what it makes of
// every double-byte unit and of every four-byte group of the Basic
// Multilingual Plane, kept only where it reads back as the same bytes (0
// marks a unit that is no character), and the bytes it gives every code
// point of the plane from 0x80 on (surrogates aside), most significant byte
// first, with their count. Filled with one codec call each way for all
// pairs and one for all groups, so that whatever the codec does with a
// unit, decoding and the unit walk agree on it and encoding gives its bytes
// back. Run by the build, which writes the result into the program; tests
// compare the two.
struct BuiltTables
{
    std::vector<char16_t> pair = std::vector<char16_t>(kLeads * kTrailSlots);
    std::vector<char16_t> bmpGroup = std::vector<char16_t>(kBmpGroups);
    std::vector<quint32> bmpBytes = std::vector<quint32>(0x10000);
    std::vector<quint8> bmpLength = std::vector<quint8>(0x10000);
    // Every pair of two bytes from 0x81 to 0xFE is a character, so that a
    // run of such bytes after a unit's end is read two by two.
    bool highPairsAreCharacters = false;
};

BuiltTables buildFromCodec();

} // namespace wensi::gbktables
