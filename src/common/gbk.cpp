#include "gbk.h"
#include "plain/gbkunits.h"

#include <QList>
#include <QStringEncoder>

#include <cstring>
#include <type_traits>

namespace wensi {

namespace {

constexpr char32_t kEscapeBase = 0xF0000;

static_assert(std::is_same_v<qsizetype, long long>, "the unit walk of plain/gbkunits.h takes qsizetype");

} // namespace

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
    for (qsizetype at = 0; at < size;) {
        const uchar b = uchar(data[at]);
        if (b < 0x80) {
            dst[written++] = b;
            ++at;
            continue;
        }
        const Unit unit = unitAt(data, size, at);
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
    const auto putPacked = [&](unsigned bytes, int n) {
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
            unsigned bytes = 0;
            if (const int n = encodedBytes(c, &bytes))
                putPacked(bytes, n);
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
        unsigned bytes = 0;
        if (const int n = encodedBytes(cp, &bytes))
            putPacked(bytes, n);
        else
            putByCodec(QStringView(text).sliced(i - 1, 2));
    }
    out.truncate(written);
    return out;
}

} // namespace wensi
