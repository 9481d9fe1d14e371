/*
 * Keeps replacement libraries as files of lines in one folder and draws random lines from them.
 * The brackets of a reference are part of the file name: saveLibrary adds them to the bare name,
 * while drawing uses the reference as given, so both arrive at the same file through libraryPath.
 */
#include "quicklibrary.h"

#include "common/files.h"
#include "common/gbktext.h"
#include "common/listers.h"
#include "common/random.h"

#include <QDir>

namespace wensi::fields {

std::optional<Gbk> libraryPath(const Gbk &reference)
{
    // Decoded first, so that a trail byte 0x5C inside a character is not taken for a separator.
    const QString decoded = decode(reference);
    if (decoded.contains(u'\\') || decoded.contains(u'/') || decoded.contains(QChar(0)) || decoded == u"." ||
        decoded == u"..")
        return std::nullopt;
    return kQuickFolder + reference + ".h";
}

QList<Gbk> listLibraries(const RunDir &runDir)
{
    return listers::files(runDir.path(kQuickFolder), "h");
}

Gbk readLibrary(const RunDir &runDir, const Gbk &reference)
{
    const auto path = libraryPath(reference);
    if (!path)
        return {};
    return readFile(runDir.path(*path)).value_or(Gbk());
}

QList<Gbk> libraryLines(const Gbk &text)
{
    return text::split(text, "\r\n");
}

bool saveLibrary(const RunDir &runDir, const Gbk &name, const Gbk &text)
{
    const auto path = libraryPath("[" + name + "]");
    if (!path)
        return false;
    QDir().mkpath(runDir.path(kQuickFolder));
    return writeFileAtomically(runDir.path(*path), text);
}

Gbk bareName(const Gbk &entry)
{
    if (entry.isEmpty())
        return {};
    // Strips the first and the last character, whatever they are: "[ab]" gives first 1 and last 3,
    // hence "ab".
    qsizetype first = unitLength(entry, 0);
    qsizetype last = entry.size();
    // Walks from the front to find where the last character starts, as a byte seen from the end
    // may be half of a double-byte one.
    for (qsizetype at = 0; at < entry.size();) {
        last = at;
        at += unitLength(entry, at);
    }
    // An entry of a single character is both first and last, so nothing remains: "[" gives first 1
    // and last 0.
    if (last < first)
        return {};
    return entry.mid(first, last - first);
}

Draw drawLine(const RunDir &runDir, const Gbk &reference)
{
    Draw draw;
    draw.libraryText = readLibrary(runDir, reference);
    const QList<Gbk> lines = libraryLines(draw.libraryText);
    if (lines.isEmpty())
        return draw;
    // The number drawn counts from 1, the list from 0.
    draw.line = lines.at(random(1, lines.size()) - 1);
    draw.ok = true;
    return draw;
}

QString drawErrorText(const Gbk &reference)
{
    return QStringLiteral("指定替换库文件出错！\r\n\r\n1.指定替换内容为空，请检查替换内容。\r\n\r\n"
                          "2.字段组替换内容|后面的[ ]内容填写错误！\r\n\r\n以上出错信息来自：") +
           decode(reference);
}

QList<Gbk> codeFieldCaptions(const Gbk &name)
{
    const Gbk code = encode(QStringLiteral("【")) + name + encode(QStringLiteral("】"));
    // For "A" these are "【A】" and "【A】|[A]"; parseRule splits the second at "|", and the "[" that
    // opens its target makes it a rule that draws from the library.
    return {code, code + "|[" + name + "]"};
}

} // namespace wensi::fields
