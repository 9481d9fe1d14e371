#pragma once

#include "common/gbk.h"

namespace wensi::server {

// What the library accepts as names and lines. The rules keep every name a
// single, harmless path segment on the client and on the server (no byte
// "\" or "/", even as the second byte of a character, no ".", no "..") and
// every value free of the separators of the reply grammar ("\r\n", "::").

// Account names: 1 to 32 bytes of Chinese characters, ASCII letters,
// digits, "_", "-" and "." (not at the start). The names go into query strings as they are, so
// "&", "=", "#", "%", "+" and spaces cannot be part of one.
bool isAccountName(const Gbk &name);

// Pack names and template pack codes: 1 to 64 bytes of characters, ASCII
// letters, digits, "_" and "-", and "." anywhere but at the start.
bool isPackName(const Gbk &name);

// Files of a continuation pack: the pinyin key they hold, 1 to 32 lowercase
// letters.
bool isContinuationFileName(const Gbk &name);

// A catalogue entry: the five-byte pack code (letters, digits, "_", "-"),
// then a description of up to 200 bytes in all, on one line. Template
// entries are folder names on the client, so they must be pack names too.
bool isCatalogueEntry(const QByteArray &type, const Gbk &description);

// Series numbers: 1 to 8 ASCII letters or digits.
bool isSeries(const Gbk &series);

// One line of text: clean GBK, no control characters, no "::", 1 to limit
// bytes.
bool isLineValue(const Gbk &text, qsizetype limit);

bool isAccountPackType(const QByteArray &type);   // zi mo xu hu
bool isCatalogueType(const QByteArray &type);     // zi hu xu mo fa

} // namespace wensi::server
