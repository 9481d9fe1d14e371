#include "document.h"

#include "common/files.h"
#include "common/nativepath.h"

#include <QFile>
#include <QFileInfo>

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
    return QStringLiteral(" 澄川文思宝_专业版： ") + native::shownPath(shown);
}

QString fileName(const QString &path)
{
    qsizetype cut = path.lastIndexOf(u'/');
    // A "\" right after an escaped byte (common/nativepath.h) is the trail
    // byte of a GBK character of a name on disk, no separator.
    for (qsizetype i = path.size() - 1; i > cut; --i) {
        const bool trail = i >= 2 && path[i - 2].unicode() == 0xDB80 && path[i - 1].unicode() >= 0xDC80
                           && path[i - 1].unicode() <= 0xDCFF;
        if (path[i] == u'\\' && !trail) {
            cut = i;
            break;
        }
    }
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
    if (!state.chapterFile.isEmpty())
        return state.chapterFile;
    // Without an active work folder there is nowhere to write; a bare name
    // would land in whatever folder the program was started from.
    if (worksFolder.isEmpty())
        return QString();
    // The name may hold the escapes of a name that is no UTF-8 on disk
    // (common/nativepath.h): joined as it stands, it names that very file.
    return nativePath(worksFolder) + state.name;
}

std::optional<QString> keepEarlierText(const QString &target, const QByteArray &content, const QDateTime &now)
{
    const QFileInfo info(target);
    if (!info.exists() && !info.isSymLink())
        return QString();
    // A file that is no regular file is refused by the write anyway.
    if (!info.isFile())
        return QString();
    const ReadResult earlier = readRegularFile(target);
    if (earlier.content && *earlier.content == content)
        return QString();
    if (earlier.content && earlier.content->isEmpty())
        return QString();
    const QString folder = info.absolutePath() + u'/';
    QString base = info.fileName();
    QString suffix;
    if (base.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
        suffix = base.right(4);
        base.chop(4);
    }
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 1000; ++n) {
        const QString kept = folder + base + u'_' + stamp + (n > 1 ? QStringLiteral("_%1").arg(n) : QString()) + suffix;
        if (QFileInfo::exists(kept) || QFileInfo(kept).isSymLink())
            continue;
        // A rename replaces nothing here: the name was free a moment ago,
        // and the text moves whole or not at all.
        if (QFile::rename(target, kept))
            return kept;
        return std::nullopt;
    }
    return std::nullopt;
}

QString keptEarlierMessage(const QString &keptPath)
{
    return QStringLiteral("原有文本已另存为：") + keptPath;
}

QString savedByQuestionMessage()
{
    return QStringLiteral("已保存，请再次点击刚才的命令以继续（它这次没有执行）。");
}

QString savedTitle(const State &state)
{
    return titleAfterLoadOrSave(state.mode == SaveMode::File ? state.path : state.name);
}

ReadResult readText(const QString &path)
{
    return readRegularFile(path);
}

QString openFailedMessage(ReadError error)
{
    const QString message = QStringLiteral("打开文件失败！");
    switch (error) {
    case ReadError::NotRegular:
        return message + QStringLiteral("\n它不是普通文件（可能是文件夹、设备或管道），不能作为文本打开。");
    case ReadError::TooLarge:
        return message + QStringLiteral("\n文件大于 %1 MB，不是章节文本，没有打开。").arg(kMaxReadSize / (1024 * 1024));
    case ReadError::None:
    case ReadError::Unreadable: break;
    }
    return message;
}

QString encodingReadMessage(encoding::Encoding encoding)
{
    if (encoding.kind == encoding::Kind::Gbk)
        return QString();
    const QString name = encoding::name(encoding);
    // "已按 UTF-8 读入", but "已按 UTF-8（带BOM）读入": the full-width
    // bracket needs no space.
    return QStringLiteral("已按 ") + name + (name.endsWith(u'）') ? QString() : QStringLiteral(" ")) + QStringLiteral("读入");
}

bool isEncodingReadMessage(const QString &text)
{
    return text.startsWith(QStringLiteral("已按 ")) && text.endsWith(QStringLiteral("读入"));
}

namespace {

// The UTF-8 of the raw text with its line ends, or nothing when the text
// holds a character that stands for a byte other than the escaped CR and LF,
// or half of a surrogate pair: those take the way through GB18030.
std::optional<QByteArray> straightUtf8(QStringView text, lineends::Style style, bool bom)
{
    const QByteArray lineEnd = lineends::bytesOf(style);
    const char16_t escapeHigh = QChar::highSurrogate(lineends::kEscapedCr);
    const char16_t escapeLowCr = QChar::lowSurrogate(lineends::kEscapedCr);
    const char16_t escapeLowLf = QChar::lowSurrogate(lineends::kEscapedLf);
    // Every unit gives at most three bytes: a pair gives four for two.
    QByteArray out(3 * text.size() + 3, Qt::Uninitialized);
    auto *o = reinterpret_cast<uchar *>(out.data());
    if (bom) {
        *o++ = 0xEF;
        *o++ = 0xBB;
        *o++ = 0xBF;
    }
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p != end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            if (c == u'\n' || c == u'\r') {
                // "\r\n" in the plain text of another box is one line end.
                if (c == u'\r' && p != end && *p == u'\n')
                    ++p;
                for (const char b : lineEnd)
                    *o++ = uchar(b);
            } else {
                *o++ = uchar(c);
            }
        } else if (c < 0x800) {
            *o++ = uchar(0xC0 | (c >> 6));
            *o++ = uchar(0x80 | (c & 0x3F));
        } else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            for (const char b : lineEnd)
                *o++ = uchar(b);
        } else if (!QChar::isSurrogate(c)) {
            *o++ = uchar(0xE0 | (c >> 12));
            *o++ = uchar(0x80 | ((c >> 6) & 0x3F));
            *o++ = uchar(0x80 | (c & 0x3F));
        } else {
            if (!QChar::isHighSurrogate(c) || p == end || !QChar::isLowSurrogate(*p))
                return std::nullopt;
            const char16_t low = *p++;
            if (c == escapeHigh) {
                if (low != escapeLowCr && low != escapeLowLf)
                    return std::nullopt;
                *o++ = low == escapeLowCr ? '\r' : '\n';
                continue;
            }
            const char32_t u = QChar::surrogateToUcs4(c, low);
            *o++ = uchar(0xF0 | (u >> 18));
            *o++ = uchar(0x80 | ((u >> 12) & 0x3F));
            *o++ = uchar(0x80 | ((u >> 6) & 0x3F));
            *o++ = uchar(0x80 | (u & 0x3F));
        }
    }
    out.truncate(reinterpret_cast<char *>(o) - out.constData());
    return out;
}

} // namespace

QByteArray fileBytes(QStringView rawText, lineends::Style style, encoding::Encoding encoding)
{
    if (encoding.kind == encoding::Kind::Utf8) {
        if (std::optional<QByteArray> bytes = straightUtf8(rawText, style, encoding.bom))
            return *std::move(bytes);
    }
    return lineends::fromEditor(rawText, style, encoding);
}

bool writeText(const QString &path, const Gbk &text)
{
    return !path.isEmpty() && writeFileAtomically(path, text, DirectWrite::IfFolderIsReadOnly);
}

QString saveFailedMessage(const QString &target)
{
    if (target.isEmpty())
        return QStringLiteral("保存文件失败！\n没有激活的作品目录，文本没有写入。");
    return QStringLiteral("保存文件失败！文本没有写入：\n") + native::shownPath(target);
}

} // namespace wensi::document
