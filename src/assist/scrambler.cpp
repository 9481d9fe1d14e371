/*
 * Enciphers and deciphers byte strings with exclusive or, and supplies the keys for it. encipher
 * writes the mask and the masked salt into the eight header bytes, then mixes the data; decipher
 * recovers both from the header and runs the same mixBody again, which undoes the first pass. The
 * key itself is not stored or checked, so a wrong one goes unreported.
 */
#include "scrambler.h"

#include "common/ini.h"
#include "common/random.h"

#include <QRandomGenerator>

namespace wensi::assist {

namespace {

quint32 littleEndian(const char *p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 | quint32(quint8(p[3])) << 24;
}

// The exclusive or of every key byte, each first mixed with the masked salt
// byte of its place in the four-byte cycle.
quint8 keyMix(const Gbk &key, const quint8 masked[4])
{
    quint8 x = 0;
    for (qsizetype j = 0; j < key.size(); ++j)
        x ^= quint8(key.at(j)) ^ masked[j % 4];
    return x;
}

// The body: data byte t (from 0) mixed with the key and the salt byte that
// continues the cycle after the n key bytes. Its own inverse.
void mixBody(char *out, const char *in, qsizetype size, quint8 x, const quint8 salt[4], qsizetype keyLength)
{
    // The salt cycle is offset by the key length: after a 6-byte key, data byte 0 takes salt[2],
    // byte 1 salt[3] and byte 2 salt[0]. Both directions must pass the same length.
    for (qsizetype t = 0; t < size; ++t)
        out[t] = char(quint8(in[t]) ^ x ^ salt[(keyLength + t) % 4]);
}

} // namespace

Salt freshSalt()
{
    return {QRandomGenerator::global()->generate(), quint8(random(2, 255))};
}

QByteArray encipher(const QByteArray &data, const Gbk &key, Salt salt)
{
    if (data.isEmpty() || key.isEmpty())
        return {};
    quint8 s[4];
    quint8 m[4];
    for (int i = 0; i < 4; ++i) {
        s[i] = quint8(salt.salt >> (8 * i));
        m[i] = s[i] ^ salt.mask;
    }
    const quint32 maskedWord = quint32(m[0]) | quint32(m[1]) << 8 | quint32(m[2]) << 16 | quint32(m[3]) << 24;
    // The mask is widened before it is inverted, so mask 2 gives 0xFFFFFFFD, which is then mixed
    // with the masked salt word. decipher needs that second word to get the mask back.
    const quint32 header = ~quint32(salt.mask) ^ maskedWord;

    QByteArray out(data.size() + 8, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i) {
        out[i] = char(quint8(header >> (8 * i)));
        out[4 + i] = char(m[i]);
    }
    mixBody(out.data() + 8, data.constData(), data.size(), keyMix(key, m), s, key.size());
    return out;
}

QByteArray encipher(const QByteArray &data, const Gbk &key)
{
    return encipher(data, key, freshSalt());
}

QByteArray decipher(const QByteArray &bytes, const Gbk &key)
{
    if (bytes.size() <= 8 || key.isEmpty())
        return {};
    const quint32 header = littleEndian(bytes.constData());
    const quint32 maskedWord = littleEndian(bytes.constData() + 4);
    // Mixing the two words cancels the masked salt: for mask 2 it leaves 0xFFFFFFFD, whose inverse
    // has the low byte 2.
    const quint8 mask = quint8(~(header ^ maskedWord));
    quint8 m[4];
    quint8 s[4];
    for (int i = 0; i < 4; ++i) {
        m[i] = quint8(bytes.at(4 + i));
        s[i] = m[i] ^ mask;
    }
    QByteArray out(bytes.size() - 8, Qt::Uninitialized);
    // The key is mixed with the masked bytes m but the body with the plain salt s, exactly as in
    // encipher; swapping them would break existing files.
    mixBody(out.data(), bytes.constData() + 8, out.size(), keyMix(key, m), s, key.size());
    return out;
}

Gbk defaultScrambleKey(ScrambleKey which)
{
    switch (which) {
    case ScrambleKey::Library:
        return encode(QStringLiteral("文思词库"));
    case ScrambleKey::FieldPack:
        return encode(QStringLiteral("云端字段"));
    case ScrambleKey::SwapPack:
        return encode(QStringLiteral("云端对换"));
    }
    return {};
}

Gbk scrambleKey(const RunDir &runDir, ScrambleKey which)
{
    QString name;
    switch (which) {
    case ScrambleKey::Library:
        name = QStringLiteral("词库");
        break;
    case ScrambleKey::FieldPack:
        name = QStringLiteral("字段包");
        break;
    case ScrambleKey::SwapPack:
        name = QStringLiteral("对换包");
        break;
    }
    const Gbk value = ini::read(runDir.path(encode(QStringLiteral("\\配置.ini"))), encode(QStringLiteral("密钥")), encode(name));
    return value.isEmpty() ? defaultScrambleKey(which) : value;
}

} // namespace wensi::assist
