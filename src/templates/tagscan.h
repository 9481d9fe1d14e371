#pragma once

#include "common/gbk.h"

#include <QList>

// Finding tags in a text and telling their kinds. A tag runs from an opening
// marker ("&", or "#" for category tags) to the first closing pair ("-&",
// "-#") after it; the leftmost opener that has a closer after it opens the
// tag, tags never overlap, and line breaks may lie inside.
//
// The markers are ASCII bytes below 0x30, which never occur inside a
// double-byte or four-byte GBK unit, so a byte search for a stretch that
// begins with a marker always lands on a character start.
namespace wensi::templates {

struct TagSpan
{
    qsizetype pos = 0;
    qsizetype length = 0;
};

constexpr char kTagMarker = '&';
constexpr char kCategoryMarker = '#';

// Every tag of text opened by marker, from left to right.
QList<TagSpan> findTagSpans(const Gbk &text, char marker);
QList<Gbk> findTags(const Gbk &text, char marker = kTagMarker);

enum class TagKind { DataFile, LineBreak, Space, DigitRange, List };

TagKind kindOf(const Gbk &tag);

} // namespace wensi::templates
