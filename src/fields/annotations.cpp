/*
 * Maps a group class and a field name to a note file and numbered picture files below the run
 * directory, and reads and writes them. The path builders only join bytes, so reading and saving
 * put both name and class through isUsableName before they build a path. Saving reports how far it
 * got as an enum value, which saveMessage turns into the text for the user.
 */
#include "annotations.h"

#include "common/files.h"

#include <QFileInfo>

namespace wensi::fields::annotations {

namespace {

Gbk textFolder(const Gbk &groupClass)
{
    return QByteArrayLiteral("\\db\\zhushi") + groupClass;
}

Gbk pictureFolder(const Gbk &groupClass)
{
    return QByteArrayLiteral("\\db\\zhutu") + groupClass;
}

bool isFolder(const RunDir &runDir, const Gbk &folder)
{
    return QFileInfo(runDir.path(folder)).isDir();
}

} // namespace

Gbk textPath(const Gbk &groupClass, const Gbk &name)
{
    return textFolder(groupClass) + '\\' + name + ".txt";
}

Gbk picturePath(const Gbk &groupClass, const Gbk &name, int slot)
{
    // Class "2", name "A" and slot 3 give "\db\zhutu2\A_3.jpg".
    return pictureFolder(groupClass) + '\\' + name + '_' + QByteArray::number(slot) + ".jpg";
}

// An empty name passes, as it holds no forbidden character; reading and saving therefore test for
// it themselves.
bool isUsableName(const Gbk &name)
{
    // Decoded, a separator is a character of its own: the second byte of a
    // double-byte character decodes with its first.
    const QString decoded = decode(name);
    for (const QChar c : decoded) {
        if (c == u'\\' || c == u'/' || c == u'\0' || c == u'\r' || c == u'\n')
            return false;
    }
    return true;
}

Gbk readText(const RunDir &runDir, const Gbk &groupClass, const Gbk &name)
{
    if (name.isEmpty() || !isUsableName(name) || !isUsableName(groupClass))
        return {};
    // A failed read and an empty note both come back as empty text, so a caller cannot tell them
    // apart.
    return readFile(runDir.path(textPath(groupClass, name))).value_or(Gbk());
}

QByteArray readPicture(const RunDir &runDir, const Gbk &groupClass, const Gbk &name, int slot)
{
    if (name.isEmpty() || !isUsableName(name) || !isUsableName(groupClass) || slot < 1 || slot > kPictures)
        return {};
    return readFile(runDir.path(picturePath(groupClass, name, slot))).value_or(QByteArray());
}

SaveResult save(const RunDir &runDir, const Gbk &groupClass, const Gbk &name, const Gbk &text,
                const QByteArray &picture, int slot)
{
    if (name.isEmpty())
        return SaveResult::NoName;
    if (!isUsableName(name) || !isUsableName(groupClass))
        return SaveResult::BadName;
    // An empty picture or a slot outside the range is no error: the note is saved alone and the
    // result can still be Saved.
    const bool withPicture = !picture.isEmpty() && slot >= 1 && slot <= kPictures;
    // Tested before the first write, so that this result means neither file was touched. The
    // folder is not created here.
    if (!isFolder(runDir, textFolder(groupClass)))
        return SaveResult::MissingFolder;
    if (!writeFileAtomically(runDir.path(textPath(groupClass, name)), text))
        return SaveResult::WriteFailed;
    // Tested only once the note is on disk, so a missing picture folder costs the picture but not
    // the note.
    if (withPicture && !isFolder(runDir, pictureFolder(groupClass)))
        return SaveResult::NoPictureFolder;
    // The note written above stays in place when the picture fails; the result is the same as for
    // a failed note.
    if (withPicture && !writeFileAtomically(runDir.path(picturePath(groupClass, name, slot)), picture))
        return SaveResult::WriteFailed;
    return SaveResult::Saved;
}

QString saveMessage(SaveResult result, const Gbk &groupClass)
{
    const QString cls = decode(groupClass);
    switch (result) {
    case SaveResult::Saved:
        return QStringLiteral("该注释被保存在 ") + cls + QStringLiteral("组下，已经保存完了！");
    case SaveResult::NoName:
        return QStringLiteral("无指定字段名");
    case SaveResult::BadName:
        return QStringLiteral("字段名含有不能用于文件名的字符，注释没有保存！");
    case SaveResult::MissingFolder:
        return QStringLiteral("找不到") + cls + QStringLiteral("组的注释目录，注释没有保存！");
    case SaveResult::NoPictureFolder:
        return QStringLiteral("注释文字已保存在 ") + cls + QStringLiteral("组下，但找不到注图目录，图片没有保存！");
    // Leaves the switch for the general failure message below, which also serves as the return for
    // a value outside the enum.
    case SaveResult::WriteFailed:
        break;
    }
    return QStringLiteral("注释没有保存完，请检查") + cls + QStringLiteral("组的注释目录！");
}

} // namespace wensi::fields::annotations
