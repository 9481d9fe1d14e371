#include "gbkunits.h"

#include "gbktables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wensi {

namespace {

using gbktables::kBmpGroups;
using gbktables::kLeads;
using gbktables::kTrailSlots;

constexpr char32_t kEscapeBase = 0xF0000;
// Four-byte groups counted in order: b0 0x81-0xFE, b1 0x30-0x39, b2 0x81-0xFE, b3 0x30-0x39.
constexpr long long kSupplementaryFirst = 189000;    // 90 30 81 30 is U+10000
constexpr long long kSupplementaryGroups = 0x100000; // .. E3 32 9A 35 is U+10FFFF
constexpr long long kEscapeGroupFirst = kSupplementaryFirst + (kEscapeBase + 0x80 - 0x10000);
constexpr long long kEscapeGroupLast = kSupplementaryFirst + (kEscapeBase + 0xFF - 0x10000);

using uchar = unsigned char;

bool isLead(uchar b) { return b >= 0x81 && b <= 0xFE; }
bool isDigit(uchar b) { return b >= 0x30 && b <= 0x39; }

long long groupIndex(uchar b0, uchar b1, uchar b2, uchar b3)
{
    return ((static_cast<long long>(b0 - 0x81) * 10 + (b1 - 0x30)) * kLeads + (b2 - 0x81)) * 10 + (b3 - 0x30);
}

// The character of a four-byte group, or 0 when the group is none: outside
// the assigned ranges, or one of the escapes' own code points, which is read
// as the stray bytes it is made of.
char32_t groupCharacter(uchar b0, uchar b1, uchar b2, uchar b3)
{
    const long long n = groupIndex(b0, b1, b2, b3);
    if (n < kBmpGroups)
        return gbktables::bmpGroup[n];
    if (n < kSupplementaryFirst || n >= kSupplementaryFirst + kSupplementaryGroups)
        return 0;
    if (n >= kEscapeGroupFirst && n <= kEscapeGroupLast)
        return 0;
    return char32_t(0x10000 + (n - kSupplementaryFirst));
}

} // namespace

Unit unitAt(const char *data, long long size, long long pos)
{
    const uchar b0 = uchar(data[pos]);
    if (!isLead(b0) || pos + 1 >= size)
        return {0, 1};
    const uchar b1 = uchar(data[pos + 1]);
    if (isDigit(b1)) {
        if (pos + 3 < size && isLead(uchar(data[pos + 2])) && isDigit(uchar(data[pos + 3]))) {
            if (const char32_t c = groupCharacter(b0, b1, uchar(data[pos + 2]), uchar(data[pos + 3])))
                return {c, 4};
        }
        return {0, 1};
    }
    if (b1 < 0x40 || b1 == 0xFF)
        return {0, 1};
    const char32_t c = gbktables::pair[(b0 - 0x81) * kTrailSlots + (b1 - 0x40)];
    return c ? Unit{c, 2} : Unit{0, 1};
}

long long unitLength(const char *data, long long size, long long pos)
{
    if (pos >= size)
        return 0;
    if (uchar(data[pos]) < 0x80)
        return 1;
    return unitAt(data, size, pos).length;
}

long long unitStartFrom(const char *data, long long size, long long from, long long pos)
{
    if (pos >= size)
        return pos;
    if (gbktables::highPairsAreCharacters) {
        // The bytes before pos back to the last one that cannot start a
        // unit: that one ends its unit (a stray or ASCII byte, the trail of
        // a pair), unless it is a digit, which may be the second byte of a
        // four-byte group. The run after it is read in pairs.
        long long at = pos;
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
                at -= 16 - (32 - static_cast<long long>(__builtin_clz(others)));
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
            return pos - 1 + unitAt(data, size, pos - 1).length;
        }
    }
    long long at = from;
    while (at < pos)
        at += unitLength(data, size, at);
    return at;
}

int encodedBytes(char32_t c, unsigned *bytes)
{
    if (c < 0x80) {
        *bytes = c;
        return 1;
    }
    if (c >= 0xD800 && c <= 0xDFFF)
        return 0;
    if (c < 0x10000) {
        *bytes = gbktables::bmpBytes[c];
        return gbktables::bmpLength[c];
    }
    if (c > 0x10FFFF)
        return 0;
    if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
        *bytes = c - kEscapeBase;
        return 1;
    }
    // U+10000 on are four-byte groups in order from 90 30 81 30.
    long long n = kSupplementaryFirst + (c - 0x10000);
    const unsigned b3 = unsigned(0x30 + n % 10);
    n /= 10;
    const unsigned b2 = unsigned(0x81 + n % kLeads);
    n /= kLeads;
    const unsigned b1 = unsigned(0x30 + n % 10);
    const unsigned b0 = unsigned(0x81 + n / 10);
    *bytes = b0 << 24 | b1 << 16 | b2 << 8 | b3;
    return 4;
}

} // namespace wensi
