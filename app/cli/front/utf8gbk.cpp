#include "utf8gbk.h"

#include "common/plain/gbkunits.h"

namespace wensi::front {

namespace {

constexpr char32_t kEscapeBase = 0xF0000;
constexpr char32_t kByteOrderMark = 0xFEFF;

// The code point of the well-formed UTF-8 sequence at pos and its length;
// length 0 where none starts (Qt reads such bytes as U+FFFD).
std::pair<char32_t, size_t> utf8At(std::string_view s, size_t pos)
{
    const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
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
    if (pos + length > s.size())
        return {0, 0};
    for (size_t i = 1; i < length; ++i) {
        if ((at(pos + i) & 0xC0) != 0x80)
            return {0, 0};
        c = (c << 6) | (at(pos + i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {0, 0};
    return {c, length};
}

// The bytes of one code point as encode() gives them; false where the
// front end does not follow the program.
bool appendGbk(std::string &out, char32_t c)
{
    if (c == kByteOrderMark || (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF))
        return false;
    unsigned bytes = 0;
    const int n = encodedBytes(c, &bytes);
    if (n == 0)
        return false;
    for (int k = n - 1; k >= 0; --k)
        out.push_back(static_cast<char>((bytes >> (8 * k)) & 0xFF));
    return true;
}

} // namespace

std::optional<std::string> gbkOfUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        const auto [c, length] = utf8At(utf8, pos);
        if (length == 0 || !appendGbk(out, c))
            return std::nullopt;
        pos += length;
    }
    return out;
}

bool isPlainName(std::string_view utf8)
{
    for (size_t pos = 0; pos < utf8.size();) {
        const auto [c, length] = utf8At(utf8, pos);
        if (length == 0 || c >= 0x10000)
            return false;
        std::string bytes;
        if (!appendGbk(bytes, c))
            return false;
        // The unit the encoded bytes make must be the character again.
        if (c >= 0x80) {
            const Unit unit = unitAt(bytes.data(), static_cast<long long>(bytes.size()), 0);
            if (unit.character != c || unit.length != static_cast<long long>(bytes.size()))
                return false;
        }
        pos += length;
    }
    return true;
}

} // namespace wensi::front
