#include "textencoding.h"

#include <QStringDecoder>

#include <cstring>
#include <optional>

namespace wensi::encoding {

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom = QByteArrayLiteral("\xFF\xFE");
const QByteArray kUtf16BeBom = QByteArrayLiteral("\xFE\xFF");

QByteArray bomOf(Kind kind)
{
    switch (kind) {
    case Kind::Utf8: return kUtf8Bom;
    case Kind::Utf16Le: return kUtf16LeBom;
    case Kind::Utf16Be: return kUtf16BeBom;
    case Kind::Gbk: break;
    }
    return QByteArray();
}

enum class Utf8Check { Invalid, Ascii, MultiByte };

// Strict UTF-8: the shortest form only, no surrogate, nothing past U+10FFFF.
Utf8Check checkUtf8(const uchar *p, qsizetype n)
{
    bool multiByte = false;
    qsizetype i = 0;
    while (i < n) {
        // Most of a text that is not Chinese is ASCII: eight bytes a step.
        if (n - i >= 8) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const uchar b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        multiByte = true;
        int length = 0;
        uchar low = 0x80;
        uchar high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0; // below is an overlong form
            else if (b == 0xED)
                high = 0x9F; // above are the surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F; // above is past U+10FFFF
        } else {
            return Utf8Check::Invalid;
        }
        if (n - i < length || p[i + 1] < low || p[i + 1] > high)
            return Utf8Check::Invalid;
        for (int k = 2; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return Utf8Check::Invalid;
        }
        i += length;
    }
    return multiByte ? Utf8Check::MultiByte : Utf8Check::Ascii;
}

// Whether the bytes read as GBK made only of ASCII and the characters of
// GB2312's rows. UTF-8 read as GBK pairs its bytes wrongly and soon meets a
// byte that starts nothing or a pair outside them (continuation bytes 80-A0
// are never a GB2312 byte; lead bytes AA-AF and F8-FE start no GB2312 row).
bool isPlausibleGbk(const uchar *p, qsizetype n)
{
    for (qsizetype i = 0; i < n;) {
        const uchar b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        const bool gb2312Row = (b >= 0xA1 && b <= 0xA9) || (b >= 0xB0 && b <= 0xF7);
        if (!gb2312Row || n - i < 2 || p[i + 1] < 0xA1 || p[i + 1] > 0xFE)
            return false;
        i += 2;
    }
    return true;
}

char16_t unitAt(const uchar *p, qsizetype k, bool littleEndian)
{
    return littleEndian ? char16_t(p[2 * k] | p[2 * k + 1] << 8) : char16_t(p[2 * k] << 8 | p[2 * k + 1]);
}

// UTF-16 of that byte order, or nothing for an odd byte count or a
// surrogate without its partner.
std::optional<QString> decodeUtf16(const uchar *p, qsizetype n, bool littleEndian)
{
    if (n % 2 != 0)
        return std::nullopt;
    const qsizetype units = n / 2;
    QString text(units, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype k = 0; k < units; ++k)
        out[k] = unitAt(p, k, littleEndian);
    for (qsizetype k = 0; k < units; ++k) {
        if (QChar::isHighSurrogate(out[k])) {
            if (k + 1 >= units || !QChar::isLowSurrogate(out[k + 1]))
                return std::nullopt;
            ++k;
        } else if (QChar::isLowSurrogate(out[k])) {
            return std::nullopt;
        }
    }
    return text;
}

QByteArray encodeUtf16(const QString &text, bool littleEndian)
{
    QByteArray out(2 * text.size(), Qt::Uninitialized);
    uchar *p = reinterpret_cast<uchar *>(out.data());
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t u = units[k];
        p[2 * k] = uchar(littleEndian ? u : u >> 8);
        p[2 * k + 1] = uchar(littleEndian ? u >> 8 : u);
    }
    return out;
}

// UTF-16 without a byte-order mark is taken only when it is plain: zero
// bytes (which no GBK text has) on the high side of every unit that holds
// one, and no control character but tab, line feed and carriage return.
std::optional<Kind> plainUtf16(const uchar *p, qsizetype n)
{
    if (n % 2 != 0 || !std::memchr(p, 0, size_t(n)))
        return std::nullopt;
    bool zeroAtEven = false;
    bool zeroAtOdd = false;
    for (qsizetype i = 0; i < n; i += 2) {
        zeroAtEven = zeroAtEven || p[i] == 0;
        zeroAtOdd = zeroAtOdd || p[i + 1] == 0;
    }
    if (zeroAtEven == zeroAtOdd)
        return std::nullopt;
    const bool littleEndian = zeroAtOdd;
    for (qsizetype k = 0; k < n / 2; ++k) {
        const char16_t u = unitAt(p, k, littleEndian);
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            return std::nullopt;
    }
    return littleEndian ? Kind::Utf16Le : Kind::Utf16Be;
}

// U+F0080..U+F00FF stand for stray bytes in the program's text and are
// written as single bytes, which the next byte could join into a character
// once the author types beside them: a file that holds them is no chapter
// of ours to convert.
bool holdsByteEscapes(const QString &text)
{
    const char16_t *u = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype k = 0; k + 1 < text.size(); ++k) {
        if (u[k] == 0xDB80 && u[k + 1] >= 0xDC80 && u[k + 1] <= 0xDCFF)
            return true;
    }
    return false;
}

std::optional<QString> decodeUnicode(const QByteArray &bytes, Encoding encoding)
{
    const qsizetype skip = encoding.bom ? bomOf(encoding.kind).size() : 0;
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData()) + skip;
    const qsizetype n = bytes.size() - skip;
    switch (encoding.kind) {
    case Kind::Utf8: {
        if (checkUtf8(p, n) == Utf8Check::Invalid)
            return std::nullopt;
        // A second mark after the first is a character of the text.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return QString(decoder.decode(QByteArrayView(p, n)));
    }
    case Kind::Utf16Le: return decodeUtf16(p, n, true);
    case Kind::Utf16Be: return decodeUtf16(p, n, false);
    case Kind::Gbk: break;
    }
    return std::nullopt;
}

} // namespace

Encoding detect(const QByteArray &bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        return {Kind::Utf8, true};
    if (bytes.startsWith(kUtf16LeBom))
        return {Kind::Utf16Le, true};
    if (bytes.startsWith(kUtf16BeBom))
        return {Kind::Utf16Be, true};
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
    if (const std::optional<Kind> utf16 = plainUtf16(p, bytes.size()))
        return {*utf16, false};
    if (checkUtf8(p, bytes.size()) == Utf8Check::MultiByte && !isPlausibleGbk(p, bytes.size()))
        return {Kind::Utf8, false};
    return {};
}

Text readText(const QByteArray &bytes)
{
    const Encoding encoding = detect(bytes);
    if (encoding.kind == Kind::Gbk)
        return {bytes, encoding};
    const std::optional<QString> unicode = decodeUnicode(bytes, encoding);
    if (!unicode || holdsByteEscapes(*unicode))
        return {bytes, Encoding()};
    Gbk text = encode(*unicode);
    // The promise to the author: a file read in its encoding is written
    // back as the very same bytes while nobody changes the text.
    if (writeText(text, encoding) != bytes)
        return {bytes, Encoding()};
    return {std::move(text), encoding};
}

QByteArray writeText(const Gbk &text, Encoding encoding)
{
    if (encoding.kind == Kind::Gbk)
        return text;
    return writeUnicode(decode(text), encoding);
}

QByteArray writeUnicode(const QString &unicode, Encoding encoding)
{
    QByteArray out = encoding.bom ? bomOf(encoding.kind) : QByteArray();
    switch (encoding.kind) {
    case Kind::Utf8: out += unicode.toUtf8(); break;
    case Kind::Utf16Le: out += encodeUtf16(unicode, true); break;
    case Kind::Utf16Be: out += encodeUtf16(unicode, false); break;
    case Kind::Gbk: out = encode(unicode); break;
    }
    return out;
}

QString name(Encoding encoding)
{
    switch (encoding.kind) {
    case Kind::Gbk: return QStringLiteral("GBK");
    case Kind::Utf8: return encoding.bom ? QStringLiteral("UTF-8（带BOM）") : QStringLiteral("UTF-8");
    case Kind::Utf16Le: return encoding.bom ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16LE（无BOM）");
    case Kind::Utf16Be: return encoding.bom ? QStringLiteral("UTF-16BE") : QStringLiteral("UTF-16BE（无BOM）");
    }
    return QString();
}

} // namespace wensi::encoding
