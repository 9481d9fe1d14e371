/*
 * Decides which names, codes and lines the library takes, working on GBK bytes rather than on
 * decoded text. The name and line rules go through unitsAllowed(), which steps from character to
 * character, so that the second byte of a Chinese character is not mistaken for an ASCII letter or
 * sign. Rules for plain ASCII values look at single bytes instead. The catalogue rule is built
 * from the others: type, line, code, and for templates the pack name.
 */
#include "names.h"

#include "protocol.h"

namespace wensi::server {

namespace {

bool isAsciiWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Walks the units; ASCII units must pass asciiAllowed, wider units must be
// characters.
template<typename Allowed>
bool unitsAllowed(const Gbk &text, Allowed asciiAllowed)
{
    // Has to come first: after it, a unit of one byte can only be ASCII, so a stray high byte
    // never reaches asciiAllowed.
    if (!isCleanGbk(text))
        return false;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype length = unitLength(text, pos);
        if (length == 1 && !asciiAllowed(text.at(pos)))
            return false;
        pos += length;
    }
    return true;
}

// Looks at raw bytes on purpose. 0x5C, the backslash, can be the second byte of a GBK character,
// and a program that reads paths byte by byte would see a separator there.
bool hasSlashByte(const Gbk &text)
{
    return text.contains('\\') || text.contains('/');
}

} // namespace

bool isAccountName(const Gbk &name)
{
    // The test for empty stands before at(0), which needs at least one byte. The length counts
    // bytes, so 32 allows 16 two-byte characters.
    return !name.isEmpty() && name.size() <= 32 && name.at(0) != '.' && !hasSlashByte(name)
        && unitsAllowed(name, [](char c) { return isAsciiWordChar(c) || c == '.'; });
}

bool isPackName(const Gbk &name)
{
    return !name.isEmpty() && name.size() <= 64 && name.at(0) != '.' && !hasSlashByte(name)
        && unitsAllowed(name, [](char c) { return isAsciiWordChar(c) || c == '.'; });
}

bool isContinuationFileName(const Gbk &name)
{
    if (name.isEmpty() || name.size() > 32)
        return false;
    for (char c : name)
        if (c < 'a' || c > 'z')
            return false;
    return true;
}

bool isLineValue(const Gbk &text, qsizetype limit)
{
    if (text.isEmpty() || text.size() > limit || text.contains("::"))
        return false;
    // Lets ASCII from the space (0x20) to "~" (0x7e) through, which keeps out tabs, line ends and
    // DEL.
    return unitsAllowed(text, [](char c) { return uchar(c) >= 0x20 && c != 0x7f; });
}

bool isCatalogueEntry(const QByteArray &type, const Gbk &description)
{
    // The length is tested here so that the loop below can read five bytes. "ab-01 text" passes
    // for "zi" but not for "mo", because a pack name has no space.
    if (!isCatalogueType(type) || description.size() < 5 || !isLineValue(description, 200))
        return false;
    for (int i = 0; i < 5; ++i)
        if (!isAsciiWordChar(description.at(i)))
            return false;
    // The client makes a folder of a template entry's description.
    return type != "mo" || isPackName(description);
}

bool isSeries(const Gbk &series)
{
    if (series.isEmpty() || series.size() > 8)
        return false;
    for (char c : series)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool isAccountPackType(const QByteArray &type)
{
    return type == "zi" || type == "mo" || type == "xu" || type == "hu";
}

bool isCatalogueType(const QByteArray &type)
{
    // "fa" can be listed in the catalogue but is no type of pack for an account.
    return isAccountPackType(type) || type == "fa";
}

} // namespace wensi::server
