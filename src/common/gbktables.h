#pragma once

#include "gbktablebuilder.h"

// The GB18030 codec's tables, written into the program by the build from
// the system's codec (gbktablebuilder.h says what they hold), so that a
// start maps them instead of walking the plane through the codec.
namespace wensi::gbktables {

extern const char16_t pair[kLeads * kTrailSlots];
extern const char16_t bmpGroup[kBmpGroups];
extern const quint32 bmpBytes[0x10000];
extern const quint8 bmpLength[0x10000];
extern const bool highPairsAreCharacters;

} // namespace wensi::gbktables
