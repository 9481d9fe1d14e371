#pragma once

#include <QByteArray>
#include <QString>

// Chapter files in UTF-8 and UTF-16 written in the test source, byte by byte
// as other programs write them: utf16le(u"天下") is 29 59 0b 4e.
namespace wensi::test {

inline const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
inline const QByteArray kUtf16LeBom = QByteArrayLiteral("\xFF\xFE");
inline const QByteArray kUtf16BeBom = QByteArrayLiteral("\xFE\xFF");

inline QByteArray utf8(const char16_t *s)
{
    return QString::fromUtf16(s).toUtf8();
}

inline QByteArray utf16(const QString &s, bool littleEndian)
{
    QByteArray out;
    out.reserve(2 * s.size());
    for (const QChar c : s) {
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        out.append(littleEndian ? low : high);
        out.append(littleEndian ? high : low);
    }
    return out;
}

inline QByteArray utf16le(const char16_t *s)
{
    return utf16(QString::fromUtf16(s), true);
}

inline QByteArray utf16be(const char16_t *s)
{
    return utf16(QString::fromUtf16(s), false);
}

} // namespace wensi::test
