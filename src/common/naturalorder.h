#pragma once

#include <QString>

#include <string>

// Names in the order a reader expects of numbered things: 第2章 before
// 第10章, 第九章 before 第十章 before 第一百章, 1 and 一 and ０１ alike.
//
// A name is read as a row of numbers and characters. A number is a run of
// the digits 0-9 (or the full-width ０-９), or a run of Chinese numerals
// (零〇一二两三四五六七八九十百千万亿 and the formal 壹贰叁肆伍陆柒捌玖拾佰仟)
// that follows 第 or is followed by one of 章节回卷集部篇幕话, so that
// 一见钟情 stays words. Numbers compare by value and come before
// characters; characters compare by code point. Names equal so far
// (第1章, 第01章, 第一章) keep an order by their text.
namespace wensi::natural {

// The sort key of a name: keys compare as the names should.
std::u32string key(QStringView name);

// The value of a run of Chinese numerals, with or without units: 十二 12,
// 二十 20, 一百零五 105, 两千 2000, 三万五千 35000, 二〇二四 2024. Values
// beyond 64 bits stay at the largest.
quint64 chineseValue(QStringView numerals);

bool less(QStringView a, QStringView b);

} // namespace wensi::natural
