#pragma once

#include "common/gbk.h"

#include <QString>

#include <optional>

// The plain rules of the monitor pass: which bytes before the caret it looks
// at, the keys it takes from them, the status-bar texts it writes.
namespace wensi::assist {

// The monitor reads this many character positions before the caret.
constexpr int kPrecedingPositions = 20;

// The last count bytes of the preceding text (all of it when it is shorter).
// Counted in bytes, as the libraries are keyed: after a single-byte
// character the key may begin with the second byte of a double-byte one,
// and then names no file that exists.
Gbk lastBytes(const Gbk &preceding, qsizetype count);

// The key of n characters (2n bytes); empty for n of 0 or less.
Gbk monitorKey(const Gbk &preceding, int n);

// The last character: the last two bytes.
Gbk lastCharacter(const Gbk &preceding);

// The number in a key-length box ("1" to "20"); 0 when it holds none.
int keyLength(const QString &box);

// The status bar's monitor field: the last character, a space, its pinyin.
QString monitorField(const Gbk &lastCharacter);

// One text change of the writing task: the task field's next text, and
// whether it now reads exactly "0" (the task is done). None when the field
// holds no number above 0, which is then left alone.
struct TaskStep
{
    QString field;
    bool done = false;
};
std::optional<TaskStep> countDown(const QString &taskField);

} // namespace wensi::assist
