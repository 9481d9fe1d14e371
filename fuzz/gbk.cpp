// The GB18030 codec and the character walk: any bytes decode to valid
// UTF-16 and encode back to the same bytes; the walk agrees with itself;
// a search finds what a walk over every character start finds.

#include "support.h"

#include "common/gbk.h"
#include "common/gbktext.h"

#include <QString>

using namespace wensi;

namespace {

bool isValidUtf16(const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= n || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// The first match of needle on a character start, by walking every unit.
qsizetype walkedFind(const Gbk &hay, const Gbk &needle)
{
    if (needle.isEmpty())
        return -1;
    for (qsizetype pos = 0; pos < hay.size(); pos += unitLength(hay, pos)) {
        if (hay.sliced(pos).startsWith(needle))
            return pos;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);

    // Bytes to text and back.
    const QString text = decode(input);
    fuzz::check(isValidUtf16(text), "decoded text is valid UTF-16");
    fuzz::check(encode(text) == input, "encode(decode(bytes)) == bytes");

    // The walk: units tile the text, each start is a start.
    qsizetype pos = 0;
    while (pos < input.size()) {
        const qsizetype n = unitLength(input, pos);
        fuzz::check(n == 1 || n == 2 || n == 4, "a unit is 1, 2 or 4 bytes");
        fuzz::check(pos + n <= input.size(), "a unit ends inside the text");
        if (pos < 64)
            fuzz::check(isUnitStart(input, pos), "a walked position is a unit start");
        pos += n;
    }
    fuzz::check(unitLength(input, input.size()) == 0, "no unit at the end");

    // Text to bytes and back: any UTF-16, lone surrogates too, encodes to
    // bytes that decode to valid text and are stable from there on.
    const QString utf16(reinterpret_cast<const QChar *>(input.constData()), input.size() / 2);
    const Gbk encoded = encode(utf16);
    const QString again = decode(encoded);
    fuzz::check(isValidUtf16(again), "decode of an encoding is valid UTF-16");
    fuzz::check(encode(again) == encoded, "an encoding survives decode and encode");

    // A search on whole characters: the input split at its first 0x00 is
    // needle and haystack.
    const qsizetype cut = input.indexOf('\0');
    if (cut >= 0) {
        const Gbk needle = input.first(cut);
        const Gbk hay = input.sliced(cut + 1);
        fuzz::check(text::find(hay, needle) == walkedFind(hay, needle), "find agrees with the walk");
    }
    return 0;
}
