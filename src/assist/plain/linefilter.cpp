#include "linefilter.h"

#include "common/plain/gbkunits.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace wensi::plain {

namespace {

constexpr long long kNoMatch = -1;
constexpr long long kPastLast = -2;

// Of the candidates of one block of the byte search (bit i of mask: the
// key's first two bytes, and its last, where they belong for a start at
// at + i), the first whose remaining bytes match too; kNoMatch when none
// does, kPastLast when the next one starts after last, the last place the
// key fits.
inline long long firstWholeMatch(const char *data, long long at, unsigned mask, long long last, const char *key,
                                 long long n)
{
    for (; mask; mask &= mask - 1) {
        const long long candidate = at + __builtin_ctz(mask);
        if (candidate > last)
            return kPastLast;
        if (n <= 3 || std::memcmp(data + candidate + 2, key + 2, static_cast<size_t>(n - 3)) == 0)
            return candidate;
    }
    return kNoMatch;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The search of findBytes, thirty-two positions at a time, for processors
// that have AVX2 (asked once, at the first search). Returns the first
// candidate at or after from whose remaining bytes match, -1 when there is
// none before the last full block; *stopped is where it stopped.
__attribute__((target("avx2"))) long long findWide(const char *data, long long size, long long from, const char *key,
                                                    long long n, long long *stopped)
{
    const long long last = size - n;
    const __m256i first = _mm256_set1_epi8(key[0]);
    const __m256i second = _mm256_set1_epi8(key[1]);
    const __m256i final = _mm256_set1_epi8(key[n - 1]);
    long long at = from;
    for (; at + n - 1 + 32 <= size && at + 1 + 32 <= size && at <= last; at += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at + 1));
        __m256i both = _mm256_and_si256(_mm256_cmpeq_epi8(here, first), _mm256_cmpeq_epi8(next, second));
        if (n > 2) {
            const __m256i end = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at + n - 1));
            both = _mm256_and_si256(both, _mm256_cmpeq_epi8(end, final));
        }
        const unsigned mask = unsigned(_mm256_movemask_epi8(both));
        if (const long long hit = firstWholeMatch(data, at, mask, last, key, n); hit != kNoMatch) {
            if (hit == kPastLast)
                *stopped = size;
            return hit == kPastLast ? -1 : hit;
        }
    }
    *stopped = at;
    return -1;
}

bool hasWideSearch()
{
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}
#endif

// The first byte occurrence of key at or after from; -1 when there is none.
// A key of two bytes or more is looked for by its first two bytes and its
// last, many positions at a time: for the short keys of the lookup (one to
// a few characters) over a text of megabytes this leaves glibc's memmem far
// behind, and the last byte sorts out most of the places where a longer
// key's first character stands alone.
long long findBytes(const char *data, long long size, long long from, const char *key, long long n)
{
    if (n == 1) {
        const void *hit = std::memchr(data + from, key[0], static_cast<size_t>(size - from));
        return hit ? static_cast<const char *>(hit) - data : -1;
    }
    const long long last = size - n; // the last possible start
#if defined(__x86_64__) && defined(__GNUC__)
    if (hasWideSearch()) {
        long long stopped = from;
        if (const long long hit = findWide(data, size, from, key, n, &stopped); hit >= 0)
            return hit;
        if (stopped >= size)
            return -1;
        from = stopped;
    }
#endif
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(key[0]);
    const __m128i second = _mm_set1_epi8(key[1]);
    const __m128i final = _mm_set1_epi8(key[n - 1]);
    long long at = from;
    for (; at + n - 1 + 16 <= size && at + 1 + 16 <= size && at <= last; at += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at + 1));
        __m128i both = _mm_and_si128(_mm_cmpeq_epi8(here, first), _mm_cmpeq_epi8(next, second));
        if (n > 2) {
            const __m128i end = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at + n - 1));
            both = _mm_and_si128(both, _mm_cmpeq_epi8(end, final));
        }
        const unsigned mask = unsigned(_mm_movemask_epi8(both));
        if (const long long hit = firstWholeMatch(data, at, mask, last, key, n); hit != kNoMatch)
            return hit == kPastLast ? -1 : hit;
    }
    from = at;
#endif
    if (from > last)
        return -1;
    const void *hit = memmem(data + from, static_cast<size_t>(size - from), key, static_cast<size_t>(n));
    return hit ? static_cast<const char *>(hit) - data : -1;
}

} // namespace

long long scanLines(const char *data, long long size, const char *key, long long keySize, long long &at,
                    long long maxLines, LineSink sink, void *context)
{
    long long appended = 0;
    if (keySize <= 0) {
        at = size;
        return 0;
    }
    // at is a line start; known is a unit start at or after it, where the
    // search goes on. A candidate is judged by the bytes just before it; one
    // inside a character moves known past it, so that each byte of a line is
    // walked at most once however many misplaced candidates it holds.
    long long lineStart = at;
    long long known = at;
    while (appended < maxLines && at < size) {
        const long long hit = findBytes(data, size, known, key, keySize);
        if (hit < 0) {
            at = size;
            break;
        }
        // A line feed is never part of a character: a candidate on a later
        // line starts the walk at that line's start.
        if (const void *lineFeed = memrchr(data + known, '\n', static_cast<size_t>(hit - known))) {
            lineStart = static_cast<const char *>(lineFeed) - data + 1;
            known = lineStart;
            at = lineStart;
        }
        const long long start = unitStartFrom(data, size, known, hit);
        if (start != hit) {
            // The candidate starts inside a character: the search goes on
            // from the first unit after it.
            known = start;
            continue;
        }
        const void *lineFeed = std::memchr(data + hit, '\n', static_cast<size_t>(size - hit));
        const long long end = lineFeed ? static_cast<const char *>(lineFeed) - data + 1 : size;
        long long contentEnd = lineFeed ? end - 1 : size;
        if (lineFeed && contentEnd > lineStart && data[contentEnd - 1] == '\r')
            --contentEnd;
        // A key that reaches into the line end belongs to no line.
        if (hit + keySize <= contentEnd) {
            sink(context, data + lineStart, end - lineStart);
            ++appended;
        }
        at = lineStart = known = end;
    }
    return appended;
}

} // namespace wensi::plain
