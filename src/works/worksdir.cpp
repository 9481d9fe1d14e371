/*
 * Keeps the small files of each work in the run directory and turns a work into its chapter tree.
 * Names and folders are GBK bytes, so separator tests step from unit to unit with unitLength,
 * because a trail byte can equal a backslash. activate takes the tree from the format file when
 * that exists and otherwise builds it from sortedChapters, the same listing chapterFiles and
 * pickFolder give. saveWork, saveFormat and deleteFormat check the name before they touch the
 * disk.
 */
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

// lstat does not follow a link at the end of the path, so a symbolic link counts as present even
// when its target is gone.
bool present(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// A chapter file with its name as the program's GBK text.
struct Chapter
{
    native::NativeName name;
    Gbk gbk;
};

// The ".txt" files of a folder in the order chapterFiles gives. The folder
// is listed without letting pending events run first: the tree it fills
// replaces the one on screen at once, and a repaint before would only show
// the old one again.
std::vector<Chapter> sortedChapters(const Gbk &folder)
{
    QList<native::NativeName> files = native::entries(nativePath(folder), native::EntryKind::Files, ".txt");
    // Keys made once, each name converted once: a work of thousands of
    // chapters sorts in a moment.
    struct Keyed
    {
        std::u32string key;
        QString shown;
        Chapter chapter;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(files.size()));
    for (native::NativeName &file : files) {
        Gbk gbk = file.gbk();
        QString shown = decode(gbk);
        std::u32string key = natural::key(shown);
        // gbk and file are moved from only here, after shown and key have been made from them.
        keyed.push_back({std::move(key), std::move(shown), {std::move(file), std::move(gbk)}});
    }
    // std::sort is not stable, so ties on the natural key are settled by the shown text, then by
    // encoding, then by the raw bytes. That gives the same order whatever order the listing came
    // in.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (const int order = a.key.compare(b.key))
            return order < 0;
        if (const int order = a.shown.compare(b.shown))
            return order < 0;
        if (a.chapter.name.isUtf8() != b.chapter.name.isUtf8())
            return a.chapter.name.isUtf8();
        return a.chapter.name.bytes < b.chapter.name.bytes;
    });
    std::vector<Chapter> sorted;
    sorted.reserve(keyed.size());
    for (Keyed &k : keyed)
        sorted.push_back(std::move(k.chapter));
    return sorted;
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

// For the bytes 81 5c 2f the loop looks at positions 0 and 2: the 5c is skipped as a trail byte
// and the 2f is found.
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
    // The last unit has to start at the last byte, that is, be a single byte. For 61 81 5c the
    // last unit starts at 1 while the last byte is at 2, so the 5c does not count.
    return last >= 0 && last == text.size() - 1 && isSeparatorByte(text.at(last));
}

bool isValidWorkName(const Gbk &name)
{
    // A zero byte would end the path early in calls that take a C string, such as unlink, and the
    // name would then stand for a different file.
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
    // An invalid name is not looked up at all; like a file that cannot be read it counts as empty
    // text, so the result is still a folder ending in a separator.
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
        // The file's existence decides, not its content: a format file that cannot be read goes to
        // readTreeContent as empty text and the folder is not listed instead.
        if (native::exists(format)) {
            result.fromFormat = true;
            result.chapters = fields::readTreeContent(readFile(format).value_or(Gbk()));
            return result;
        }
    }
    std::vector<Chapter> chapters = sortedChapters(result.folder);
    result.listed.reserve(qsizetype(chapters.size()));
    result.chapters.reserve(qsizetype(chapters.size()));
    // chapters and listed grow together, so index i means the same file in both. The encoding has
    // to be read before the name is moved away at the end of the pass.
    for (Chapter &chapter : chapters) {
        fields::TreeRecord record;
        record.value = chapter.name.isUtf8() ? 0 : kGbkNamedChapter;
        record.caption = std::move(chapter.gbk);
        result.chapters.append(std::move(record));
        result.listed.append(std::move(chapter.name));
    }
    return result;
}

QList<native::NativeName> chapterFiles(const Gbk &folder)
{
    QList<native::NativeName> names;
    for (Chapter &chapter : sortedChapters(folder))
        names.append(std::move(chapter.name));
    return names;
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
    // The preferred spelling is tried first, then the other. With gbkName set and only the UTF-8
    // file on disk, first is absent, second is present, and the UTF-8 name is used.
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
    // after ends up just past the last separator. "/a/b" gives 3 and the name "b"; "/a/b/" gives
    // 5, the size, and an empty name; a text without separators is taken whole.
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
