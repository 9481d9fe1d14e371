#include "worksdir.h"

#include "common/files.h"
#include "common/listers.h"
#include "common/naturalorder.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

bool present(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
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
        if (native::exists(format)) {
            result.fromFormat = true;
            result.chapters = fields::readTreeContent(readFile(format).value_or(Gbk()));
            return result;
        }
    }
    result.listed = chapterFiles(result.folder);
    result.chapters.reserve(result.listed.size());
    for (const native::NativeName &chapter : std::as_const(result.listed)) {
        fields::TreeRecord record;
        record.caption = chapter.gbk();
        record.value = chapter.isUtf8() ? 0 : kGbkNamedChapter;
        result.chapters.append(record);
    }
    return result;
}

QList<native::NativeName> chapterFiles(const Gbk &folder)
{
    QList<native::NativeName> files = listers::nativeFiles(nativePath(folder), kTxt);
    // Keys made once: a work of thousands of chapters sorts in a moment.
    struct Keyed
    {
        std::u32string key;
        QString shown;
        native::NativeName name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(files.size()));
    for (native::NativeName &file : files) {
        QString shown = decode(file.gbk());
        keyed.push_back({natural::key(shown), std::move(shown), std::move(file)});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.key != b.key)
            return a.key < b.key;
        if (const int order = a.shown.compare(b.shown))
            return order < 0;
        if (a.name.isUtf8() != b.name.isUtf8())
            return a.name.isUtf8();
        return a.name.bytes < b.name.bytes;
    });
    QList<native::NativeName> sorted;
    sorted.reserve(files.size());
    for (Keyed &k : keyed)
        sorted.append(std::move(k.name));
    return sorted;
}

std::optional<QString> chapterPath(const Gbk &folder, const Gbk &caption, bool gbkName)
{
    if (containsSeparator(caption))
        return std::nullopt;
    QByteArray place = native::resolve(nativePath(folder));
    if (!place.endsWith('/'))
        place += '/';
    const QByteArray utf8 = native::pathBytes(decode(caption)) + ".txt";
    const QByteArray gbk = caption + ".txt";
    const QByteArray &first = gbkName ? gbk : utf8;
    const QByteArray &second = gbkName ? utf8 : gbk;
    const QByteArray &name = present(place + first) ? first : present(place + second) ? second : utf8;
    return native::pathString(place + name);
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
        ::unlink(native::resolve(runDir.path(formatFile(name))).constData());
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
    picked.chapters = chapterFiles(folder);
    return picked;
}

} // namespace wensi::works
