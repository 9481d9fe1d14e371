#pragma once

#include "gbk.h"

namespace wensi {

// The lowercase toneless spelling of the first reading of a GB2312 hanzi
// (lead 0xB0-0xF7, trail 0xA1-0xFE), u-umlaut written u; empty for anything
// else.
Gbk pinyinOf(uchar lead, uchar trail);

// Joins the pinyin of the text's two-byte units from its start; a unit that
// is no GB2312 hanzi adds nothing.
Gbk pinyinKey(const Gbk &text);

} // namespace wensi
