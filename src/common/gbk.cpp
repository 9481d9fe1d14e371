#include "gbk.h"
#include "gbktables.h"
#include "unitstart.h"

#include <QList>
#include <QStringEncoder>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wensi {

namespace {

constexpr char32_t kEscapeBase = 0xF0000;

using gbktables::kBmpGroups;
using gbktables::kLeads;
using gbktables::kTrailSlots;
// Four-byte groups counted in order: b0 0x81-0xFE, b1 0x30-0x39, b2 0x81-0xFE, b3 0x30-0x39.
constexpr qsizetype kSupplementaryFirst = 189000;    // 90 30 81 30 is U+10000
constexpr qsizetype kSupplementaryGroups = 0x100000; // .. E3 32 9A 35 is U+10FFFF
constexpr qsizetype kEscapeGroupFirst = kSupplementaryFirst + (kEscapeBase + 0x80 - 0x10000);
constexpr qsizetype kEscapeGroupLast = kSupplementaryFirst + (kEscapeBase + 0xFF - 0x10000);

bool isLead(uchar b) { return b >= 0x81 && b <= 0xFE; }
bool isDigit(uchar b) { return b >= 0x30 && b <= 0x39; }

qsizetype groupIndex(uchar b0, uchar b1, uchar b2, uchar b3)
{
    return ((qsizetype(b0 - 0x81) * 10 + (b1 - 0x30)) * kLeads + (b2 - 0x81)) * 10 + (b3 - 0x30);
}

// The codec's tables, written into the program by the build
// (gbktables.h): a start maps them and walks nothing.
struct Tables
{
    const char16_t *pair;
    const char16_t *bmpGroup;
    const quint32 *bmpBytes;
    const quint8 *bmpLength;
};

constexpr Tables kTables{gbktables::pair, gbktables::bmpGroup, gbktables::bmpBytes, gbktables::bmpLength};

const Tables &tables()
{
    return kTables;
}

// The bytes encode() gives a code point, most significant first, packed, and
// their count; 0 where the codec alone knows.
int packedBytes(const Tables &t, char32_t c, quint32 *bytes)
{
    if (c < 0x80) {
        *bytes = c;
        return 1;
    }
    if (c < 0x10000) {
        *bytes = t.bmpBytes[c];
        return t.bmpLength[c];
    }
    if (c > 0x10FFFF || (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF))
        return 0;
    // U+10000 on are four-byte groups in order from 90 30 81 30.
    qsizetype n = kSupplementaryFirst + (c - 0x10000);
    const quint32 b3 = 0x30 + n % 10;
    n /= 10;
    const quint32 b2 = 0x81 + n % kLeads;
    n /= kLeads;
    const quint32 b1 = 0x30 + n % 10;
    const quint32 b0 = 0x81 + n / 10;
    *bytes = b0 << 24 | b1 << 16 | b2 << 8 | b3;
    return 4;
}

// The character of a four-byte group, or 0 when the group is none: outside
// the assigned ranges, or one of the escapes' own code points, which is read
// as the stray bytes it is made of.
char32_t groupCharacter(const Tables &t, uchar b0, uchar b1, uchar b2, uchar b3)
{
    const qsizetype n = groupIndex(b0, b1, b2, b3);
    if (n < kBmpGroups)
        return t.bmpGroup[n];
    if (n < kSupplementaryFirst || n >= kSupplementaryFirst + kSupplementaryGroups)
        return 0;
    if (n >= kEscapeGroupFirst && n <= kEscapeGroupLast)
        return 0;
    return char32_t(0x10000 + (n - kSupplementaryFirst));
}

// The character of the unit at pos and its length in bytes; a character of
// 0 for an ASCII byte or a stray byte (length 1).
struct Unit
{
    char32_t character;
    qsizetype length;
};

inline Unit unitAt(const Tables &t, const char *data, qsizetype size, qsizetype pos)
{
    const uchar b0 = uchar(data[pos]);
    if (!isLead(b0) || pos + 1 >= size)
        return {0, 1};
    const uchar b1 = uchar(data[pos + 1]);
    if (isDigit(b1)) {
        if (pos + 3 < size && isLead(uchar(data[pos + 2])) && isDigit(uchar(data[pos + 3]))) {
            if (const char32_t c = groupCharacter(t, b0, b1, uchar(data[pos + 2]), uchar(data[pos + 3])))
                return {c, 4};
        }
        return {0, 1};
    }
    if (b1 < 0x40 || b1 == 0xFF)
        return {0, 1};
    const char32_t c = t.pair[(b0 - 0x81) * kTrailSlots + (b1 - 0x40)];
    return c ? Unit{c, 2} : Unit{0, 1};
}

} // namespace

qsizetype unitLength(const char *data, qsizetype size, qsizetype pos)
{
    if (pos >= size)
        return 0;
    if (uchar(data[pos]) < 0x80)
        return 1;
    return unitAt(tables(), data, size, pos).length;
}

qsizetype unitStartFrom(const char *data, qsizetype size, qsizetype from, qsizetype pos)
{
    if (pos >= size)
        return pos;
    const Tables &t = tables();
    if (gbktables::highPairsAreCharacters) {
        // The bytes before pos back to the last one that cannot start a
        // unit: that one ends its unit (a stray or ASCII byte, the trail of
        // a pair), unless it is a digit, which may be the second byte of a
        // four-byte group. The run after it is read in pairs.
        qsizetype at = pos;
#if defined(__SSE2__)
        // Sixteen bytes at a time: in Chinese text the run is often the
        // whole line before pos. Signed, a lead byte is -127 to -2.
        const __m128i aboveLead = _mm_set1_epi8(-2);
        const __m128i belowLead = _mm_set1_epi8(-128);
        while (at - from >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at - 16));
            const unsigned others = unsigned(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpgt_epi8(block, aboveLead), _mm_cmpeq_epi8(block, belowLead))));
            if (others) {
                at -= 16 - (32 - qsizetype(qCountLeadingZeroBits(others)));
                break;
            }
            at -= 16;
        }
#endif
        while (at > from && isLead(uchar(data[at - 1])))
            --at;
        if (at == from || !isDigit(uchar(data[at - 1]))) {
            if ((pos - at) % 2 == 0)
                return pos;
            return pos - 1 + unitAt(t, data, size, pos - 1).length;
        }
    }
    qsizetype at = from;
    while (at < pos)
        at += unitLength(data, size, at);
    return at;
}

bool isUnitStartAfter(const char *data, qsizetype size, qsizetype from, qsizetype pos)
{
    return pos > size ? false : unitStartFrom(data, size, from, pos) == pos;
}

bool isUnitStart(const Gbk &text, qsizetype pos)
{
    if (pos <= 0)
        return pos == 0;
    if (pos >= text.size())
        return pos == text.size();
    // Bytes below 0x30, 0x3A to 0x3F and 0x7F are no byte of a multi-byte
    // unit but its first: the walk starts at the last one before pos (a
    // space, a line end, ASCII punctuation), so that it is short in most
    // texts. It still reaches back over a run of Chinese without such a
    // byte: a loop over the positions of a text walks it unit by unit itself.
    const char *data = text.constData();
    qsizetype at = pos - 1;
    while (at > 0) {
        const auto byte = uchar(data[at]);
        if (byte < 0x30 || (byte >= 0x3A && byte < 0x40) || byte == 0x7F)
            break;
        --at;
    }
    while (at < pos)
        at += unitLength(text, at);
    return at == pos;
}

QString decode(const Gbk &bytes)
{
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    // A unit never gives more UTF-16 units than it has bytes, except a stray
    // byte, whose escape takes two: room for some, grown when they come.
    qsizetype room = size + 16;
    QString out(room, Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    qsizetype written = 0;
    qsizetype strays = 0;
    const Tables &t = tables();
    for (qsizetype at = 0; at < size;) {
        const uchar b = uchar(data[at]);
        if (b < 0x80) {
            dst[written++] = b;
            ++at;
            continue;
        }
        const Unit unit = unitAt(t, data, size, at);
        char32_t c = unit.character;
        if (c == 0) {
            c = kEscapeBase + b;
            if (size + ++strays + 16 > room) {
                room = size + 2 * strays + 16;
                out.resize(room);
                dst = reinterpret_cast<char16_t *>(out.data());
            }
        }
        if (c < 0x10000) {
            dst[written++] = char16_t(c);
        } else {
            dst[written++] = QChar::highSurrogate(c);
            dst[written++] = QChar::lowSurrogate(c);
        }
        at += unit.length;
    }
    out.truncate(written);
    return out;
}

Gbk encode(const QString &text)
{
    const Tables &t = tables();
    const char16_t *src = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    // Most text takes at most two bytes a UTF-16 unit; the rest grows.
    qsizetype room = size + size / 2 + 16;
    Gbk out(room, Qt::Uninitialized);
    char *dst = out.data();
    qsizetype written = 0;
    const auto put = [&](const char *bytes, qsizetype n) {
        if (written + n > room) {
            room = 2 * room + n;
            out.resize(room);
            dst = out.data();
        }
        for (qsizetype k = 0; k < n; ++k)
            dst[written++] = bytes[k];
    };
    const auto putPacked = [&](quint32 bytes, int n) {
        char b[4];
        for (int k = n - 1; k >= 0; --k, bytes >>= 8)
            b[k] = char(bytes & 0xFF);
        put(b, n);
    };
    // Whatever the codec makes of it: a lone surrogate, or a code point the
    // table could not hold.
    const auto putByCodec = [&](QStringView unit) {
        QStringEncoder encoder("GB18030", QStringEncoder::Flag::Stateless);
        const QByteArray bytes = encoder.encode(unit);
        put(bytes.constData(), bytes.size());
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = src[i];
        if (c < 0x80) {
            if (written == room) {
                room = 2 * room + 16;
                out.resize(room);
                dst = out.data();
            }
            dst[written++] = char(c);
            continue;
        }
        if (!QChar::isSurrogate(c)) {
            if (const int n = t.bmpLength[c])
                putPacked(t.bmpBytes[c], n);
            else
                putByCodec(QStringView(text).sliced(i, 1));
            continue;
        }
        if (!QChar::isHighSurrogate(c) || i + 1 == size || !QChar::isLowSurrogate(src[i + 1])) {
            putByCodec(QStringView(text).sliced(i, 1));
            continue;
        }
        const char32_t cp = QChar::surrogateToUcs4(c, src[i + 1]);
        ++i;
        if (cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF) {
            const char b = char(cp - kEscapeBase);
            put(&b, 1);
            continue;
        }
        quint32 bytes = 0;
        if (const int n = packedBytes(t, cp, &bytes))
            putPacked(bytes, n);
        else
            putByCodec(QStringView(text).sliced(i - 1, 2));
    }
    out.truncate(written);
    return out;
}

} // namespace wensi
