#include "utf8gbk.h"

#include "common/plain/gbkunits.h"
#include "common/plain/utf8.h"

namespace wensi::front {

namespace {

constexpr char32_t kEscapeBase = 0xF0000;
constexpr char32_t kByteOrderMark = 0xFEFF;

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
        const auto [c, length] = plain::utf8At(utf8, pos);
        if (length == 0 || !appendGbk(out, c))
            return std::nullopt;
        pos += length;
    }
    return out;
}

bool isPlainName(std::string_view utf8)
{
    for (size_t pos = 0; pos < utf8.size();) {
        const auto [c, length] = plain::utf8At(utf8, pos);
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
