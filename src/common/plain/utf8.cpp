/*
 * Decodes a single sequence and keeps no state; the caller steps on by the returned length, or
 * past one byte where it is 0, as pathString() does.
 */
#include "utf8.h"

namespace wensi::plain {

std::pair<char32_t, size_t> utf8At(std::string_view bytes, size_t pos)
{
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // pos must lie inside bytes; it is not checked here.
    const unsigned char lead = at(pos);
    if (lead < 0x80)
        return {lead, 1};
    size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return {0, 0};
    }
    if (pos + length > bytes.size())
        return {0, 0};
    for (size_t i = 1; i < length; ++i) {
        if ((at(pos + i) & 0xC0) != 0x80)
            return {0, 0};
        c = (c << 6) | (at(pos + i) & 0x3F);
    }
    // E0 80 AF would give 2F, below the least value 800 for three bytes; F4 90 80 80 would give
    // 110000.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {0, 0};
    return {c, length};
}

} // namespace wensi::plain
