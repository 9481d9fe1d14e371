/*
 * Packs a list of pictures into the bytes of one looping animated GIF. Each frame's pixels become
 * indices into a shared 6x6x6 colour table, and these are compressed and cut into sub-blocks
 * behind the frame's headers. The table order written by writeGif and the arithmetic in cubeIndex
 * must agree, or the colours come out wrong.
 */
#include "gifwriter.h"

namespace {

void put16(QByteArray &out, int v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

int cubeIndex(QRgb c)
{
    // Rounds to the nearest of six levels that lie 51 apart: 200 gives (1000 + 127) / 255 = 4,
    // which the table stores as 204.
    const auto level = [](int v) { return (v * 5 + 127) / 255; };
    return level(qRed(c)) * 36 + level(qGreen(c)) * 6 + level(qBlue(c));
}

// LZW with 8-bit symbols, kept simple: a clear code before the table would
// grow past 9-bit codes, so every code is 9 bits wide.
QByteArray lzw(const QByteArray &indices)
{
    QByteArray bytes;
    quint32 acc = 0;
    int bits = 0;
    const auto putCode = [&](int code) {
        acc |= quint32(code) << bits;
        bits += 9;
        while (bits >= 8) {
            bytes += char(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    };
    const int clear = 256;
    const int end = 257;
    int sinceClear = 0;
    putCode(clear);
    for (char c : indices) {
        // After a clear the decoder adds an entry for each symbol but the first, starting at 258,
        // so 254 symbols take it to 510, still within 9 bits.
        if (sinceClear == 254) {
            putCode(clear);
            sinceClear = 0;
        }
        putCode(uchar(c));
        ++sinceClear;
    }
    putCode(end);
    if (bits > 0)
        bytes += char(acc & 0xFF);
    QByteArray blocks;
    blocks += char(8);
    for (qsizetype at = 0; at < bytes.size(); at += 255) {
        const QByteArray chunk = bytes.mid(at, 255);
        blocks += char(chunk.size());
        blocks += chunk;
    }
    blocks += char(0);
    return blocks;
}

} // namespace

QByteArray writeGif(const QList<QImage> &frames, int delayCentiseconds)
{
    QByteArray out("GIF89a");
    // The list must not be empty, and later frames must be at least as large as the first, whose
    // size is used throughout.
    const int w = frames.first().width();
    const int h = frames.first().height();
    put16(out, w);
    put16(out, h);
    out += char(0xF7); // global colour table of 256 entries
    out += char(0);
    out += char(0);
    for (int i = 0; i < 256; ++i) {
        const int r = i / 36, g = (i / 6) % 6, b = i % 6;
        out += char(i < 216 ? r * 51 : 0);
        out += char(i < 216 ? g * 51 : 0);
        out += char(i < 216 ? b * 51 : 0);
    }
    out += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop forever
    for (const QImage &frame : frames) {
        out += QByteArray("\x21\xF9\x04\x00", 4);
        put16(out, delayCentiseconds);
        out += char(0);
        out += char(0);
        out += char(0x2C);
        put16(out, 0);
        put16(out, 0);
        put16(out, w);
        put16(out, h);
        out += char(0);
        QByteArray indices;
        indices.reserve(w * h);
        const QImage img = frame.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                indices += char(cubeIndex(img.pixel(x, y)));
        out += lzw(indices);
    }
    out += char(0x3B);
    return out;
}
