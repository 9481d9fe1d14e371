/*
 * Locates the folder of field groups, from an ini setting or from the path box text, and lists,
 * loads and saves the group files in it. resolveLibraryFolder reads the same ini entry that
 * changeLibraryFolder writes, so both must agree on its form. groupFile checks a group name and
 * joins it to the folder; loadGroup and saveGroup take the finished path and check nothing
 * themselves.
 */
#include "fieldlibrary.h"

#include "common/files.h"
#include "common/ini.h"
#include "common/listers.h"

#include <QDir>

namespace wensi::fields {

namespace {

QString configFile(const RunDir &runDir)
{
    return runDir.path(encode(QStringLiteral("\\配置.ini")));
}

Gbk section()
{
    return encode(QStringLiteral("界面"));
}

Gbk key()
{
    return encode(QStringLiteral("资料路径"));
}

bool endsWithSeparator(const QString &path)
{
    return path.endsWith(u'\\') || path.endsWith(u'/');
}

} // namespace

LibraryFolder resolveLibraryFolder(const RunDir &runDir)
{
    const Gbk value = ini::read(configFile(runDir), section(), key());
    if (value.isEmpty() || value == encode(QStringLiteral("内置")))
        return {runDir.path(kBuiltInFolder), {}};
    // The stored bytes go along unconverted, so that the path box shows the setting as it was
    // written.
    return {nativePath(value), value};
}

QString loadingFolder(const RunDir &runDir, const Gbk &pathBoxText)
{
    if (pathBoxText.isEmpty())
        return runDir.path(kBuiltInFolder);
    QString folder = nativePath(pathBoxText);
    if (!endsWithSeparator(folder))
        folder += u'/';
    return folder;
}

QList<Gbk> listGroups(const QString &folder)
{
    // A stored folder that is no complete path (a hand-edited setting) lists
    // nothing rather than whatever folder the program was started in.
    if (!QDir::isAbsolutePath(folder))
        return {};
    return listers::files(folder, kGroupExtension);
}

bool isValidGroupName(const Gbk &name)
{
    // Decoded first, so that a trail byte 0x5C inside a character is not
    // taken for a separator.
    const QString text = decode(name);
    // Only the exact name ".." is refused; a name that merely contains it, such as "a..b", passes.
    return !text.contains(u'\\') && !text.contains(u'/') && text != u"..";
}

std::optional<QString> groupFile(const QString &folder, const Gbk &name)
{
    if (!isValidGroupName(name))
        return std::nullopt;
    QString path = folder;
    // Accepts a folder with or without a closing separator: "/a" and "/a/" both give "/a/b.z" for
    // the group "b".
    if (!endsWithSeparator(path))
        path += u'/';
    return path + decode(name) + u'.' + QLatin1StringView(kGroupExtension);
}

QList<TreeRecord> loadGroup(const QString &file)
{
    return readTreeContent(readFile(file).value_or(Gbk()));
}

bool saveGroup(const QString &file, const QList<TreeRecord> &records)
{
    return writeFileAtomically(file, writeTreeContent(records));
}

bool isValidLibraryFolder(const Gbk &pathBoxText)
{
    if (pathBoxText.isEmpty())
        return true;
    const QString path = nativePath(pathBoxText);
    if (!QDir::isAbsolutePath(path))
        return false;
    const QStringList parts = path.split(u'/');
    // Whole parts are compared, so "/a/../b" is refused while "/a/..b" passes.
    return !parts.contains(QStringLiteral(".."));
}

bool changeLibraryFolder(const RunDir &runDir, const Gbk &pathBoxText)
{
    if (!isValidLibraryFolder(pathBoxText))
        return false;
    // The empty text is stored as the word for the built-in folder, and no folder is created for
    // it.
    if (pathBoxText.isEmpty())
        return ini::write(configFile(runDir), section(), key(), encode(QStringLiteral("内置")));
    Gbk stored = pathBoxText;
    // Tested on the decoded text, because the last byte of a double-byte character can be 0x5C and
    // would pass for a separator. The separator must be there, since "ziliao" is appended directly
    // below.
    if (!endsWithSeparator(decode(stored)))
        stored += '\\';
    const bool written = ini::write(configFile(runDir), section(), key(), stored);
    // mkpath also creates the missing parents, so the library folder itself comes into being along
    // with its sub-folder.
    QDir().mkpath(nativePath(stored) + QStringLiteral("ziliao"));
    return written;
}

QString invalidGroupNameText()
{
    return QStringLiteral("字段组名不能含有“\\”或“/”，也不能是“..”，请换一个组名！");
}

QString invalidLibraryFolderText()
{
    return QStringLiteral("字段库路径须是以“/”开头的完整路径，且不能含有“..”，请重新填写！");
}

} // namespace wensi::fields
