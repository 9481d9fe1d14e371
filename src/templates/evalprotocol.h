#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <optional>

// What the program and its expression helper (wensibao-eval) say to each
// other over the helper's standard input and output. Every message is a
// frame: its length as 4 bytes little-endian, then that many bytes.
//
// Request: time limit in ms (4 bytes), two seeds of Math.random (4 bytes
// each), the expression as UTF-16 little-endian.
// Reply: the outcome (1 byte: 0 value, 1 rejected, 2 stopped), the value as
// UTF-16 little-endian (empty for anything but a value).
namespace wensi::templates::evalprotocol {

inline constexpr char kHelperName[] = "wensibao-eval";

// The helper's bounds, set by the operating system: the address space it
// may map, and the processor time one evaluation may take before the
// kernel ends it.
inline constexpr qint64 kAddressSpace = qint64(288) * 1024 * 1024;
inline constexpr int kCpuSecondsPerEvaluation = 2;
// The longest value sent back, in UTF-16 units (the caller cuts further).
inline constexpr qsizetype kMaxReply = 16384;
// A frame larger than this is a broken peer.
inline constexpr quint32 kMaxFrame = 1u << 20;

enum class Reply : char { Value = 0, Rejected = 1, Stopped = 2 };

struct Request
{
    quint32 timeLimitMs = 0;
    quint32 seedA = 0;
    quint32 seedB = 0;
    QString expression;
};

inline void put32(QByteArray &out, quint32 v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

inline quint32 get32(const char *at)
{
    return qFromLittleEndian<quint32>(at);
}

inline QByteArray utf16(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

inline QString fromUtf16(const char *at, qsizetype bytes)
{
    QString text(bytes / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(quint8(at[2 * i]) | (quint8(at[2 * i + 1]) << 8)));
    return text;
}

inline QByteArray frame(const QByteArray &payload)
{
    QByteArray out;
    put32(out, quint32(payload.size()));
    return out + payload;
}

// Takes one whole frame off the front of buffer; nothing while it is
// incomplete. A length beyond kMaxFrame leaves broken set.
inline std::optional<QByteArray> takeFrame(QByteArray &buffer, bool *broken = nullptr)
{
    if (buffer.size() < 4)
        return std::nullopt;
    const quint32 length = get32(buffer.constData());
    if (length > kMaxFrame) {
        if (broken)
            *broken = true;
        return std::nullopt;
    }
    if (quint32(buffer.size() - 4) < length)
        return std::nullopt;
    QByteArray payload = buffer.mid(4, length);
    buffer.remove(0, 4 + length);
    return payload;
}

inline QByteArray encodeRequest(const Request &r)
{
    QByteArray payload;
    put32(payload, r.timeLimitMs);
    put32(payload, r.seedA);
    put32(payload, r.seedB);
    return frame(payload + utf16(r.expression));
}

inline std::optional<Request> decodeRequest(const QByteArray &payload)
{
    if (payload.size() < 12 || payload.size() % 2 != 0)
        return std::nullopt;
    Request r;
    r.timeLimitMs = get32(payload.constData());
    r.seedA = get32(payload.constData() + 4);
    r.seedB = get32(payload.constData() + 8);
    r.expression = fromUtf16(payload.constData() + 12, payload.size() - 12);
    return r;
}

inline QByteArray encodeReply(Reply outcome, const QString &value)
{
    QByteArray payload(1, char(outcome));
    return frame(payload + utf16(value.left(kMaxReply)));
}

} // namespace wensi::templates::evalprotocol
