#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace wensi {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool isLead(uchar b) { return b >= 0x81 && b <= 0xFE; }
bool isTrail(uchar b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }
bool isDigit(uchar b) { return b >= 0x30 && b <= 0x39; }

bool isEscape(char16_t c) { return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF; }

// A unit is escaped when it is a stray byte (anything at or above 0x80 that
// starts no valid sequence).
bool isStray(const char *data, qsizetype size, qsizetype pos)
{
    const uchar b = uchar(data[pos]);
    return b >= 0x80 && unitLength(data, size, pos) == 1;
}

QString decodeRun(const char *data, qsizetype size)
{
    QStringDecoder decoder("GB18030", QStringDecoder::Flag::Stateless);
    return decoder.decode(QByteArrayView(data, size));
}

} // namespace

qsizetype unitLength(const char *data, qsizetype size, qsizetype pos)
{
    if (pos >= size)
        return 0;
    const uchar b0 = uchar(data[pos]);
    if (!isLead(b0) || pos + 1 >= size)
        return 1;
    const uchar b1 = uchar(data[pos + 1]);
    if (isDigit(b1)) {
        if (pos + 3 < size && isLead(uchar(data[pos + 2])) && isDigit(uchar(data[pos + 3])))
            return 4;
        return 1;
    }
    return isTrail(b1) ? 2 : 1;
}

bool isUnitStart(const Gbk &text, qsizetype pos)
{
    if (pos <= 0)
        return pos == 0;
    if (pos >= text.size())
        return pos == text.size();
    // A line feed can be part of no multi-byte unit, so the walk starts after
    // the last one before pos instead of at the beginning of a long text.
    qsizetype at = text.lastIndexOf('\n', pos - 1) + 1;
    while (at < pos)
        at += unitLength(text, at);
    return at == pos;
}

QString decode(const Gbk &bytes)
{
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    bool stray = false;
    for (qsizetype at = 0; at < size;) {
        if (isStray(data, size, at)) {
            stray = true;
            break;
        }
        at += unitLength(data, size, at);
    }
    if (!stray)
        return decodeRun(data, size);

    QString out;
    out.reserve(size);
    qsizetype runStart = 0;
    for (qsizetype at = 0; at < size;) {
        if (isStray(data, size, at)) {
            out += decodeRun(data + runStart, at - runStart);
            out += QChar(char16_t(kEscapeBase + uchar(data[at])));
            ++at;
            runStart = at;
            continue;
        }
        at += unitLength(data, size, at);
    }
    out += decodeRun(data + runStart, size - runStart);
    return out;
}

Gbk encode(const QString &text)
{
    const auto encodeRun = [](QStringView run) {
        QStringEncoder encoder("GB18030", QStringEncoder::Flag::Stateless);
        return QByteArray(encoder.encode(run));
    };
    const QStringView view(text);
    qsizetype runStart = 0;
    Gbk out;
    for (qsizetype i = 0; i < view.size(); ++i) {
        const char16_t c = view[i].unicode();
        if (!isEscape(c))
            continue;
        // A lone low surrogate: one from decode() unless a high surrogate
        // stands right before it.
        if (i > 0 && view[i - 1].isHighSurrogate())
            continue;
        if (out.isEmpty())
            out.reserve(text.size() * 2);
        out += encodeRun(view.mid(runStart, i - runStart));
        out += char(c - kEscapeBase);
        runStart = i + 1;
    }
    if (runStart == 0)
        return encodeRun(view);
    out += encodeRun(view.mid(runStart));
    return out;
}

Gbk encodeLines(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *run = begin;
    for (const QChar *p = begin; p != end; ++p) {
        const char16_t c = p->unicode();
        if (c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            out.append(run, p - run);
            out.append(u"\r\n");
            run = p + 1;
        }
    }
    out.append(run, end - run);
    return encode(out);
}

QString decodeLines(const Gbk &text)
{
    QString s = decode(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

} // namespace wensi
