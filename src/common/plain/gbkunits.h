#pragma once

// The walk over GBK text by units (ASCII, stray bytes, double-byte pairs and
// four-byte groups), in plain C++ so that the command-line front end, which
// starts without Qt, walks text exactly as the program does. Sizes and
// positions are long long, the type Qt calls qsizetype.
namespace wensi {

// The character of the unit at pos (pos < size) and its length in bytes; a
// character of 0 for an ASCII byte or a stray byte (length 1).
struct Unit
{
    char32_t character;
    long long length;
};
Unit unitAt(const char *data, long long size, long long pos);

// Length in bytes of the unit that starts at pos (see gbk.h); 0 at or past
// the end.
long long unitLength(const char *data, long long size, long long pos);

// The judgement of isUnitStartAfter() as a position: pos when it starts a
// unit, otherwise the start of the unit after the one pos lies in; from,
// at or before pos, must start a unit.
long long unitStartFrom(const char *data, long long size, long long from, long long pos);

// The GB18030 bytes of a code point as the program's encoder gives them,
// most significant first, packed, and their count: ASCII, the table's pair
// or group, the arithmetic of the supplementary planes, and a single byte
// for one of the escapes of stray bytes (U+F0080..U+F00FF). 0 for a
// surrogate or a code point only the system's codec knows.
int encodedBytes(char32_t c, unsigned *bytes);

} // namespace wensi
