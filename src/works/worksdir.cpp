#include "worksdir.h"

#include "common/files.h"
#include "common/listers.h"

#include <QFile>

namespace wensi::works {

namespace {

const Gbk kFolder = QByteArrayLiteral("\\db\\mulu\\");
const Gbk kTxt = QByteArrayLiteral("txt");

bool isSeparatorByte(char c)
{
    return c == '/' || c == '\\';
}

// The start of the last unit of text, -1 for an empty text.
qsizetype lastUnitStart(const Gbk &text)
{
    qsizetype last = -1;
    for (qsizetype pos = 0; pos < text.size(); pos += unitLength(text, pos))
        last = pos;
    return last;
}

} // namespace

Gbk workFile(const Gbk &name)
{
    return kFolder + name + ".txt";
}

Gbk formatFile(const Gbk &name)
{
    return kFolder + name + "_g.p";
}

bool containsSeparator(const Gbk &text)
{
    for (qsizetype pos = 0; pos < text.size(); pos += unitLength(text, pos)) {
        if (isSeparatorByte(text.at(pos)))
            return true;
    }
    return false;
}

bool endsInSeparator(const Gbk &text)
{
    const qsizetype last = lastUnitStart(text);
    return last >= 0 && last == text.size() - 1 && isSeparatorByte(text.at(last));
}

bool isValidWorkName(const Gbk &name)
{
    return !containsSeparator(name) && !name.contains('\0');
}

QList<Gbk> workNames(const RunDir &runDir)
{
    return listers::files(runDir.path(kFolder), kTxt);
}

bool saveWork(const RunDir &runDir, const Gbk &name, const Gbk &folder)
{
    if (!isValidWorkName(name))
        return false;
    return writeFileAtomically(runDir.path(workFile(name)), folder);
}

Gbk workFolder(const RunDir &runDir, const Gbk &name)
{
    Gbk folder = isValidWorkName(name) ? readFile(runDir.path(workFile(name))).value_or(Gbk()) : Gbk();
    if (!endsInSeparator(folder))
        folder += kSeparator;
    return folder;
}

Activation activate(const RunDir &runDir, const Gbk &name)
{
    Activation result;
    result.folder = workFolder(runDir, name);
    if (isValidWorkName(name)) {
        const QString format = runDir.path(formatFile(name));
        if (QFile::exists(format)) {
            result.fromFormat = true;
            result.chapters = fields::readTreeContent(readFile(format).value_or(Gbk()));
            return result;
        }
    }
    result.listed = listers::files(nativePath(result.folder), kTxt);
    result.chapters.reserve(result.listed.size());
    for (const Gbk &chapter : std::as_const(result.listed)) {
        fields::TreeRecord record;
        record.caption = chapter;
        result.chapters.append(record);
    }
    return result;
}

std::optional<QString> chapterPath(const Gbk &folder, const Gbk &caption)
{
    if (containsSeparator(caption))
        return std::nullopt;
    return nativePath(folder + caption + ".txt");
}

bool saveFormat(const RunDir &runDir, const Gbk &name, const QList<fields::TreeRecord> &chapters)
{
    if (!isValidWorkName(name))
        return false;
    return writeFileAtomically(runDir.path(formatFile(name)), fields::writeTreeContent(chapters));
}

void deleteFormat(const RunDir &runDir, const Gbk &name)
{
    if (isValidWorkName(name))
        QFile::remove(runDir.path(formatFile(name)));
}

PickedFolder pickFolder(const Gbk &folder)
{
    PickedFolder picked;
    picked.pathBox = endsInSeparator(folder) ? folder : folder + kSeparator;
    qsizetype after = 0;
    for (qsizetype pos = 0; pos < folder.size(); pos += unitLength(folder, pos)) {
        if (isSeparatorByte(folder.at(pos)))
            after = pos + 1;
    }
    picked.nameBox = folder.mid(after);
    picked.chapters = listers::files(nativePath(folder), kTxt);
    return picked;
}

} // namespace wensi::works
