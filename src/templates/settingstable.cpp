/*
 * Reads a pack's settings table and the lists it points to, and writes edited lists back. Both
 * paths of a setting go through insidePack(), which turns them into data paths or refuses them; a
 * refused path becomes empty, and listValues() and saveList() do nothing with an empty path. Each
 * call reads its file anew, so no state is shared between calls.
 */
#include "settingstable.h"

#include "tagsources.h"
#include "templatepack.h"

#include "common/files.h"
#include "common/gbktext.h"
#include "common/ini.h"
#include "common/nativepath.h"

#include <QFileInfo>

namespace wensi::templates {

namespace {

// 设定, 数量, 文件名, 备份, 类型 in GBK.
const Gbk kSettingsSection = QByteArrayLiteral("\xc9\xe8\xb6\xa8");
const Gbk kCountKey = QByteArrayLiteral("\xca\xfd\xc1\xbf");
const Gbk kSectionSection = QByteArrayLiteral("\xce\xc4\xbc\xfe\xc3\xfb");
const Gbk kDefaultSection = QByteArrayLiteral("\xb1\xb8\xb7\xdd");
const Gbk kTypeSection = QByteArrayLiteral("\xc0\xe0\xd0\xcd");

// These bound the loops below when a file states a huge count.
constexpr qint64 kMaxSettings = 10000;
constexpr qint64 kMaxValues = 100000;

Gbk settingsContent(const RunDir &runDir, const Gbk &pack)
{
    if (!isPackName(pack))
        return {};
    return readFile(runDir.path(packFolder(pack) + kSettingsFile)).value_or(Gbk());
}

} // namespace

// A count that is missing or not a number leaves ok false and gives no names; a negative one ends
// the loop before it starts.
QList<Gbk> settingNames(const RunDir &runDir, const Gbk &pack)
{
    const Gbk content = settingsContent(runDir, pack);
    bool ok = false;
    const qint64 n = std::min(ini::readFrom(content, kSettingsSection, kCountKey).toLongLong(&ok), kMaxSettings);
    QList<Gbk> names;
    for (qint64 i = 1; ok && i <= n; ++i)
        names.append(ini::readFrom(content, kSettingsSection, Gbk::number(i)));
    return names;
}

std::optional<Gbk> insidePack(const Gbk &pack, const Gbk &relative)
{
    if (!isPackName(pack) || relative.isEmpty())
        return std::nullopt;
    // Split as decoded text, not as bytes: the second byte of a GBK character can be 0x5C, the
    // backslash, and would be taken for a separator.
    const QString decoded = decode(relative);
    const QStringList parts = QString(decoded).replace(u'\\', u'/').split(u'/');
    bool named = false;
    // A ".." is refused even where the path would come back inside, as in "a\..\b". Empty parts
    // and "." name nothing, so "\.\" is refused as well.
    for (const QString &part : parts) {
        if (part == u".." || part.contains(QChar(0)))
            return std::nullopt;
        named = named || (!part.isEmpty() && part != u".");
    }
    if (!named)
        return std::nullopt;
    // The table joins the pack folder and the value without a separator.
    Gbk full = kPacksFolder + pack;
    // "and\x.m" gets a backslash in front, while "\and\x.m" is joined as it is. The original bytes
    // are appended, not the decoded text encoded again.
    if (!decoded.startsWith(u'\\') && !decoded.startsWith(u'/'))
        full += '\\';
    return full + relative;
}

Setting setting(const RunDir &runDir, const Gbk &pack, const Gbk &name)
{
    const Gbk content = settingsContent(runDir, pack);
    Setting s;
    if (name.isEmpty())
        return s;
    s.target = insidePack(pack, ini::readFrom(content, kSettingsSection, name)).value_or(Gbk());
    s.section = ini::readFrom(content, kSectionSection, name);
    s.defaults = insidePack(pack, ini::readFrom(content, kDefaultSection, name)).value_or(Gbk());
    const Gbk type = ini::readFrom(content, kTypeSection, name);
    // Only exactly "1" and "2" are known types; a missing or different value gives Other.
    s.type = type == "1" ? SettingType::Text : type == "2" ? SettingType::Choice : SettingType::Other;
    return s;
}

QList<Gbk> listValues(const RunDir &runDir, const Gbk &path, const Gbk &section)
{
    if (path.isEmpty())
        return {};
    const Gbk content = readFile(runDir.path(path)).value_or(Gbk());
    const qint64 n = std::min(listCount(content, section), kMaxValues);
    QList<Gbk> values;
    for (qint64 k = 1; k <= n; ++k)
        values.append(listValue(content, section, k));
    return values;
}

// Edits the content in memory and writes it once, so other sections and keys of the file are
// carried over. The text "a\r\nb" sets s to 2, key 1 to a and key 2 to b.
bool saveList(const RunDir &runDir, const Gbk &path, const Gbk &section, const Gbk &text)
{
    if (path.isEmpty())
        return false;
    const QString file = runDir.path(path);
    Gbk content = readFile(file).value_or(Gbk());
    const QList<Gbk> lines = text::split(text, "\r\n");
    content = ini::writeInto(content, section, "s", Gbk::number(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        content = ini::writeInto(content, section, Gbk::number(i + 1), lines[i]);
    // Inside the pack's folder as it is on disk, whatever bytes its name is.
    native::makeFolders(QFileInfo(file).absolutePath());
    return writeFileAtomically(file, content);
}

} // namespace wensi::templates
