#pragma once

#include "common/gbk.h"

#include <QList>
#include <QString>

#include <optional>

// Naming and creating the next chapter of a work.
namespace wensi::works {

// The caption of the chapter after the highest numbered one among
// captions: 第12章 → 第13章, 第十二章 → 第十三章, 第012章 → 第013章 (the
// title after the number is not carried over); a caption that only ends in
// a number counts on (12 → 13). No numbered caption: 第1章.
Gbk nextChapterName(const QList<Gbk> &captions);

// The same caption with its number one higher, for when a file of that name
// is already there; nothing when the caption holds no number.
std::optional<Gbk> followingName(const Gbk &caption);

// The number of a Chinese numeral (十二, 一百零五, 两千, 〇), nothing when the
// text is no numeral; and the numeral of a number from 1 up.
std::optional<int> chineseNumber(const QString &numeral);
QString chineseNumeral(int number);

enum class NewFile { Created, Exists, Failed };
// Creates path as an empty file; a file (or anything else) of that name is
// left as it is.
NewFile createEmptyFile(const QString &path);

} // namespace wensi::works
