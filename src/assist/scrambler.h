#pragma once

#include "common/gbk.h"
#include "common/rundir.h"

#include <QByteArray>

// The keyed cipher of the suggestion libraries and of the field and swap
// packs fetched from the cloud library. A scrambled file is an 8-byte header
// (a check word and the masked salt) followed by the data, each byte mixed
// with one byte drawn from the key and one byte of the salt.
namespace wensi::assist {

// The salt and the mask of one encipherment. Any values serve: the reader
// recovers both from the header.
struct Salt
{
    quint32 salt = 0; // four bytes, low byte first
    quint8 mask = 2;  // 2 to 255 when drawn
};

// A fresh salt (four random bytes) and a random mask from 2 to 255.
Salt freshSalt();

// Data under the key bytes: empty when either is empty, else data.size() + 8
// bytes.
QByteArray encipher(const QByteArray &data, const Gbk &key, Salt salt);
QByteArray encipher(const QByteArray &data, const Gbk &key);

// The inverse: empty when bytes holds 8 bytes or fewer, or the key is empty.
// A key other than the writer's gives garbage of the same length.
QByteArray decipher(const QByteArray &bytes, const Gbk &key);

// The three keys: the files written under one can only be read under the
// same one, so a pack server must use the client's values.
enum class ScrambleKey {
    Library,   // the monitor and idiom libraries
    FieldPack, // field packs from the cloud library
    SwapPack,  // swap packs from the cloud library
};

// The built-in value of a key (four double-byte characters).
Gbk defaultScrambleKey(ScrambleKey which);

// The key in force: section 密钥 of "\配置.ini" (keys 词库, 字段包, 对换包),
// the built-in value when the setting is missing or empty. The one place
// that reads them.
Gbk scrambleKey(const RunDir &runDir, ScrambleKey which);

} // namespace wensi::assist
