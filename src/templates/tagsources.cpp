/*
 * Turns tags into file paths and the contents of files into values. dataFilePath lets isSafeName
 * judge a tag before it becomes part of a path, and listCount and listValue read the section named
 * after the tag. The two pick functions pass the draw to a RunFiles that lives for that one call.
 */
#include "tagsources.h"

#include "runfiles.h"

#include "common/gbktext.h"
#include "common/ini.h"

namespace wensi::templates {

bool isSafeName(const Gbk &name)
{
    // "/" is never part of a character; a 0x5C byte may be, so only then is
    // the name walked character by character.
    if (!name.contains('/') && !name.contains('\\') && !name.contains('\0'))
        return name != "." && name != "..";
    const QString decoded = decode(name);
    if (decoded.contains(u'\\') || decoded.contains(u'/') || decoded.contains(QChar(0)))
        return false;
    return decoded != u".." && decoded != u".";
}

Gbk dataFolderName(char byte)
{
    // Bytes from 0x80 up would be negative in a signed char, and the shift below would then index
    // outside hex.
    const auto u = static_cast<unsigned char>(byte);
    static const QByteArrayView unsafe = "\\/:*?\"<>|.";
    if (u >= 0x21 && u <= 0x7E && !unsafe.contains(byte))
        return Gbk(1, byte);
    static const char hex[] = "0123456789abcdef";
    Gbk name("_");
    name += hex[u >> 4];
    name += hex[u & 0xF];
    return name;
}

std::optional<Gbk> dataFilePath(const Gbk &tag)
{
    if (tag.size() < 4 || !isSafeName(tag))
        return std::nullopt;
    // The length test above covers the reads of bytes 2 and 3. "&zab-&" gives
    // "\moban\data\a\b\&zab-&.bd".
    return kDataFolder + dataFolderName(tag[2]) + '\\' + dataFolderName(tag[3]) + '\\' + tag + ".bd";
}

qint64 listCount(const Gbk &content, const Gbk &tag)
{
    bool ok = false;
    const qint64 n = ini::readFrom(content, tag, "s").toLongLong(&ok);
    return ok ? n : 0;
}

Gbk listValue(const Gbk &content, const Gbk &tag, qint64 k)
{
    Gbk value = ini::readFrom(content, tag, Gbk::number(k));
    if (value.size() > kMaxListValue) {
        qsizetype cut = 0;
        // Steps over whole characters and stops before the one that would cross the limit. A value
        // of two-byte characters only is cut at 10238, since the next step would reach 10240.
        while (cut < value.size()) {
            const qsizetype next = cut + unitLength(value, cut);
            if (next > kMaxListValue)
                break;
            cut = next;
        }
        value.truncate(cut);
    }
    return value;
}

Gbk listPick(const RunDir &runDir, const Gbk &folder, const Gbk &tag)
{
    // A run of one draw.
    return RunFiles(runDir).listPick(folder, tag);
}

QList<Gbk> dataLines(const Gbk &content)
{
    return text::split(content, "\r\n");
}

Gbk dataFilePick(const RunDir &runDir, const Gbk &tag)
{
    return RunFiles(runDir).dataFilePick(tag);
}

} // namespace wensi::templates
