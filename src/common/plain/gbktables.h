#pragma once

#include <cstdint>

// The GB18030 codec's tables, written into the program by the build from
// the system's codec (common/gbktablebuilder.h says what they hold), so
// that a start maps them instead of walking the plane through the codec.
// Plain C++: the command-line front end, which starts without Qt, walks
// GBK text through them too.
namespace wensi::gbktables {

// The shape of the tables.
constexpr int kLeads = 0xFE - 0x81 + 1;      // 126
constexpr int kTrailSlots = 0xFE - 0x40 + 1; // 191, with 0x7F, which is never valid
// Four-byte groups of the Basic Multilingual Plane: 81 30 81 30 .. 84 31 A4 39.
constexpr long long kBmpGroups = 39420;

extern const char16_t pair[kLeads * kTrailSlots];
extern const char16_t bmpGroup[kBmpGroups];
extern const std::uint32_t bmpBytes[0x10000];
extern const std::uint8_t bmpLength[0x10000];
extern const bool highPairsAreCharacters;

} // namespace wensi::gbktables
