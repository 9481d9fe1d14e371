#include "document.h"

#include "common/files.h"

namespace wensi::document {

QString temporaryTextPath(const RunDir &runDir)
{
    return runDir.path(encode(QStringLiteral("\\临时文件存储位\\临时文本.txt")));
}

State initialState(const RunDir &runDir)
{
    State state;
    state.path = temporaryTextPath(runDir);
    return state;
}

QString formTitle()
{
    return QStringLiteral("澄川文思宝_专业版");
}

QString titleAfterNew()
{
    return QStringLiteral(" 澄川文思宝_专业版");
}

QString titleAfterLoadOrSave(const QString &shown)
{
    return QStringLiteral(" 澄川文思宝_专业版： ") + shown;
}

QString fileName(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

QString nameLabel(const QString &name)
{
    const Gbk bytes = encode(name);
    const qsizetype keep = bytes.size() - 4;
    if (keep <= 0)
        return QString();
    // A cut inside a character would show half of it; end at the last whole
    // character instead.
    qsizetype end = 0;
    while (end < keep) {
        const qsizetype next = end + unitLength(bytes, end);
        if (next > keep)
            break;
        end = next;
    }
    return decode(bytes.left(end));
}

bool isDroppedText(const QString &path)
{
    return encode(path).endsWith("txt");
}

bool isDroppedPicture(const QString &path)
{
    const Gbk bytes = encode(path);
    return bytes.endsWith("jpg") || bytes.endsWith("JPG");
}

QString saveTarget(const State &state, const Gbk &worksFolder)
{
    if (state.mode == SaveMode::File)
        return state.path;
    // Without an active work folder there is nowhere to write; a bare name
    // would land in whatever folder the program was started from.
    if (worksFolder.isEmpty())
        return QString();
    return nativePath(worksFolder + encode(state.name));
}

QString savedTitle(const State &state)
{
    return titleAfterLoadOrSave(state.mode == SaveMode::File ? state.path : state.name);
}

std::optional<Gbk> readText(const QString &path)
{
    return readFile(path);
}

bool writeText(const QString &path, const Gbk &text)
{
    return !path.isEmpty() && writeFileAtomically(path, text);
}

} // namespace wensi::document
