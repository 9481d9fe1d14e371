#include "gbktablebuilder.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

namespace wensi::gbktables {

namespace {

// The codec's bytes for every code point of the plane from 0x80 on, in one
// call: each followed by a line feed, which no multi-byte unit holds.
void fillEncoding(BuiltTables &t)
{
    QString all(2 * (0x10000 - 0x80 - 0x800), Qt::Uninitialized);
    char16_t *p = reinterpret_cast<char16_t *>(all.data());
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        *p++ = char16_t(c);
        *p++ = u'\n';
    }
    QStringEncoder encoder("GB18030", QStringEncoder::Flag::Stateless);
    const QByteArray encoded = encoder.encode(all);
    const char *at = encoded.constData();
    const char *end = at + encoded.size();
    for (char32_t c = 0x80; c < 0x10000 && at < end; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const char *lineFeed = static_cast<const char *>(memchr(at, '\n', size_t(end - at)));
        if (!lineFeed)
            return; // the rest stays 0: encoded one by one by the codec
        const qsizetype n = lineFeed - at;
        if (n >= 1 && n <= 4) {
            quint32 bytes = 0;
            for (qsizetype k = 0; k < n; ++k)
                bytes = bytes << 8 | uchar(at[k]);
            t.bmpBytes[c] = bytes;
            t.bmpLength[c] = quint8(n);
        }
        at = lineFeed + 1;
    }
}

// Decodes the units of width bytes each, laid out one after the other with
// a line feed after each, and keeps the code point of every unit that is
// exactly one character of the plane and encodes back to the same bytes.
void fillDecoding(BuiltTables &t, std::vector<char16_t> &table, const QByteArray &units, int width)
{
    QStringDecoder decoder("GB18030", QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(units);
    const char16_t *at = reinterpret_cast<const char16_t *>(decoded.constData());
    const char16_t *end = at + decoded.size();
    const qsizetype count = units.size() / (width + 1);
    for (qsizetype i = 0; i < count && at < end; ++i) {
        const char16_t *lineFeed = at;
        while (lineFeed < end && *lineFeed != u'\n')
            ++lineFeed;
        // A unit read as a character beyond the plane cannot be one: the
        // bytes of such a character are a group from 90 30 81 30 on.
        char16_t c = 0;
        if (lineFeed - at == 1 && !QChar::isSurrogate(at[0]))
            c = at[0];
        const char *unit = units.constData() + i * (width + 1);
        quint32 expected = 0;
        for (int k = 0; k < width; ++k)
            expected = expected << 8 | uchar(unit[k]);
        if (c >= 0x80 && t.bmpLength[c] == width && t.bmpBytes[c] == expected)
            table[size_t(i)] = c;
        at = lineFeed + 1;
    }
}

} // namespace

BuiltTables buildFromCodec()
{
    BuiltTables t;
    fillEncoding(t);

    QByteArray pairs(kLeads * kTrailSlots * 3, Qt::Uninitialized);
    char *p = pairs.data();
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            // 0x7F is no trail byte: the codec reads two units, and the
            // slot stays 0.
            *p++ = char(lead);
            *p++ = char(trail);
            *p++ = '\n';
        }
    }
    fillDecoding(t, t.pair, pairs, 2);
    t.highPairsAreCharacters = true;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x81; trail <= 0xFE; ++trail)
            t.highPairsAreCharacters &= t.pair[size_t((lead - 0x81) * kTrailSlots + (trail - 0x40))] != 0;
    }

    QByteArray groups(kBmpGroups * 5, Qt::Uninitialized);
    p = groups.data();
    for (qsizetype n = 0; n < kBmpGroups; ++n) {
        *p++ = char(0x81 + n / (10 * kLeads * 10));
        *p++ = char(0x30 + n / (10 * kLeads) % 10);
        *p++ = char(0x81 + n / 10 % kLeads);
        *p++ = char(0x30 + n % 10);
        *p++ = '\n';
    }
    fillDecoding(t, t.bmpGroup, groups, 4);
    return t;
}

} // namespace wensi::gbktables
