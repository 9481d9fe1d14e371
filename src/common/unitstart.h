#pragma once

#include "gbk.h"

namespace wensi {

// The judgement of isUnitStartAfter() as a position: pos when it starts a
// unit, otherwise the start of the unit after the one pos lies in; from,
// at or before pos, must start a unit.
qsizetype unitStartFrom(const char *data, qsizetype size, qsizetype from, qsizetype pos);

} // namespace wensi
