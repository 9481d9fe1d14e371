#pragma once

#include <QByteArray>

namespace wensi::test {

// A moving picture of side x side pixels and the given number of frames
// that stays small on disk: each frame after the first draws one 8x8 patch
// at a new place and keeps the rest, so every decoded frame is the whole
// canvas while the file holds a few dozen bytes per frame. Loops forever,
// 2 centiseconds a frame.
inline QByteArray longGif(int side, int frames)
{
    QByteArray out("GIF89a");
    const auto put16 = [&out](int v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    put16(side);
    put16(side);
    out += char(0x81); // a global colour table of 4 entries
    out += char(0);
    out += char(0);
    out += QByteArray("\x20\x40\x60\xF0\x80\x20\x20\xA0\xE0\xF0\xF0\xF0", 12);
    out += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    constexpr int patch = 8;
    const int perRow = side / patch;
    for (int f = 0; f < frames; ++f) {
        out += QByteArray("\x21\xF9\x04\x04", 4); // kept, not disposed
        put16(2);
        out += char(0);
        out += char(0);
        out += char(0x2C);
        put16((f % perRow) * patch);
        put16((f / perRow % perRow) * patch);
        put16(patch);
        put16(patch);
        out += char(0);
        // LZW with 2-bit symbols: a clear code before every pixel keeps
        // every code 3 bits wide.
        QByteArray bytes;
        quint32 acc = 0;
        int bits = 0;
        const auto code = [&](int c) {
            acc |= quint32(c) << bits;
            bits += 3;
            while (bits >= 8) {
                bytes += char(acc & 0xFF);
                acc >>= 8;
                bits -= 8;
            }
        };
        for (int p = 0; p < patch * patch; ++p) {
            code(4);
            code(1 + (f + p / patch) % 3);
        }
        code(5);
        if (bits > 0)
            bytes += char(acc & 0xFF);
        out += char(2);
        out += char(bytes.size());
        out += bytes;
        out += char(0);
    }
    out += char(0x3B);
    return out;
}

} // namespace wensi::test
