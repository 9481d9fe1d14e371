#include "lineends.h"

namespace wensi::lineends {

namespace {

// The surrogate pairs of the two escapes: both share the high half.
constexpr char16_t kEscapeHigh = 0xDB80;
constexpr char16_t kEscapeLowCr = 0xDC0D;
constexpr char16_t kEscapeLowLf = 0xDC0A;
static_assert(QChar::highSurrogate(kEscapedCr) == kEscapeHigh && QChar::lowSurrogate(kEscapedCr) == kEscapeLowCr);
static_assert(QChar::highSurrogate(kEscapedLf) == kEscapeHigh && QChar::lowSurrogate(kEscapedLf) == kEscapeLowLf);

constexpr char16_t kFrameStart = 0xFDD0; // the editor's begin-of-frame mark
constexpr char16_t kFrameEnd = 0xFDD1;

bool isEscapeAt(const QChar *p, const QChar *end)
{
    return p->unicode() == kEscapeHigh && p + 1 != end
           && (p[1].unicode() == kEscapeLowCr || p[1].unicode() == kEscapeLowLf);
}

// A character of the file that the editor would not give back as it is:
// written as its bytes, each decoded on its own. A byte that starts no
// character decodes to the codec's escape for it and encodes back to the
// same byte, so the bytes come out of a save unchanged.
void appendAsBytes(QString &out, QStringView character)
{
    const Gbk bytes = encode(character.toString());
    for (const char b : bytes)
        out += decode(Gbk(1, b));
}

} // namespace

Style detect(const Gbk &bytes)
{
    qsizetype crlf = 0;
    qsizetype lf = 0;
    qsizetype cr = 0;
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    for (; p != end; ++p) {
        if (*p == '\n') {
            ++lf;
        } else if (*p == '\r') {
            if (p + 1 != end && p[1] == '\n') {
                ++crlf;
                ++p;
            } else {
                ++cr;
            }
        }
    }
    if (lf > crlf && lf > cr)
        return Style::Lf;
    if (cr > crlf && cr > lf)
        return Style::Cr;
    return Style::CrLf;
}

QByteArray bytesOf(Style style)
{
    switch (style) {
    case Style::Lf: return QByteArrayLiteral("\n");
    case Style::Cr: return QByteArrayLiteral("\r");
    case Style::CrLf: break;
    }
    return QByteArrayLiteral("\r\n");
}

QString toEditor(const Gbk &bytes, Style style)
{
    // CR and LF are never part of a multi-byte unit, so each one in the
    // decoded text is a byte of the file.
    const QString text = decode(bytes);
    QString out;
    out.reserve(text.size());
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *run = begin;
    const auto escape = [&out](char32_t c) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    };
    for (const QChar *p = begin; p != end;) {
        const char16_t c = p->unicode();
        if (c == u'\r') {
            out.append(run, p - run);
            if (style == Style::Cr) {
                out += u'\n';
            } else if (style == Style::CrLf && p + 1 != end && p[1] == u'\n') {
                out += u'\n';
                ++p;
            } else {
                escape(kEscapedCr);
            }
            run = ++p;
        } else if (c == u'\n') {
            out.append(run, p - run);
            if (style == Style::Lf)
                out += u'\n';
            else
                escape(kEscapedLf);
            run = ++p;
        } else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == kFrameStart || c == kFrameEnd) {
            out.append(run, p - run);
            appendAsBytes(out, QStringView(p, 1));
            run = ++p;
        } else if (isEscapeAt(p, end)) {
            out.append(run, p - run);
            appendAsBytes(out, QStringView(p, 2));
            p += 2;
            run = p;
        } else {
            ++p;
        }
    }
    if (run == begin)
        return text;
    out.append(run, end - run);
    return out;
}

namespace {

QString withLineEnds(QStringView text, Style style)
{
    const QString lineEnd = QString::fromLatin1(bytesOf(style));
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const QChar *begin = text.data();
    const QChar *end = begin + text.size();
    const QChar *run = begin;
    for (const QChar *p = begin; p != end;) {
        const char16_t c = p->unicode();
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n' || c == u'\r') {
            out.append(run, p - run);
            out += lineEnd;
            // "\r\n" in the plain text of another box is one line end.
            p += (c == u'\r' && p + 1 != end && p[1] == u'\n') ? 2 : 1;
            run = p;
        } else if (isEscapeAt(p, end)) {
            out.append(run, p - run);
            out += p[1].unicode() == kEscapeLowCr ? u'\r' : u'\n';
            p += 2;
            run = p;
        } else {
            ++p;
        }
    }
    out.append(run, end - run);
    return out;
}

// Whether the text, with its escaped CR and LF bytes written, decodes from
// its GB18030 bytes as it stands: no other character of the escapes' plane
// that stands for a byte, no half of a surrogate pair.
bool convertsStraight(QStringView text)
{
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    for (; p != end; ++p) {
        if (!QChar::isSurrogate(*p))
            continue;
        if (!QChar::isHighSurrogate(*p) || p + 1 == end || !QChar::isLowSurrogate(p[1]))
            return false;
        if (*p == kEscapeHigh && !isEscapeAt(reinterpret_cast<const QChar *>(p), reinterpret_cast<const QChar *>(end)))
            return false;
        ++p;
    }
    return true;
}

} // namespace

Gbk fromEditor(QStringView text, Style style)
{
    return encode(withLineEnds(text, style));
}

QByteArray fromEditor(QStringView text, Style style, encoding::Encoding encoding)
{
    if (encoding.kind == encoding::Kind::Gbk || !convertsStraight(text))
        return encoding::writeText(fromEditor(text, style), encoding);
    return encoding::writeUnicode(withLineEnds(text, style), encoding);
}

} // namespace wensi::lineends
