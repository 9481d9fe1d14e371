/*
 * Converts the last session's state to and from one section of an ini file. The parsing and
 * building functions work on the file's bytes alone, and the functions taking a RunDir wrap them
 * with reading and writing. Parsing accepts the whole state or nothing, so a caller never gets a
 * half-filled one. The start-up choice lives in the same section but is read separately, and it
 * survives both a rewrite of the state and a state that does not parse.
 */
#include "laststate.h"

#include "common/files.h"
#include "common/ini.h"

#include <QDir>
#include <QFileInfo>

namespace wensi::revisions {

namespace {

const Gbk kFile = QByteArrayLiteral("\\db\\shangci.ini");
const char16_t *const kSection = u"上次状态";
const char16_t *const kVersion = u"版本";
const char16_t *const kRestore = u"启动时恢复";
const char16_t *const kWork = u"作品";
const char16_t *const kMode = u"模式";
const char16_t *const kChapter = u"章节";
const char16_t *const kCaret = u"光标";
const char16_t *const kWindow = u"窗口";
const char16_t *const kMaximised = u"最大化";
const char16_t *const kPanels = u"面板";
const char16_t *const kPage = u"辅助页";
const char16_t *const kWorksMode = u"作品";
const char16_t *const kFileMode = u"文件";

// Keys and fixed values are Chinese; encoded when used, not at static
// initialisation.
Gbk g(const char16_t *text)
{
    return encode(QString::fromUtf16(text));
}

// Text that is no number and a number outside the inclusive range both give nothing, so callers
// need one test. With the range 0 to 1, "1" passes while "2" and "" do not.
std::optional<qlonglong> number(const Gbk &value, qlonglong lowest, qlonglong highest)
{
    bool ok = false;
    const qlonglong n = value.trimmed().toLongLong(&ok);
    if (!ok || n < lowest || n > highest)
        return std::nullopt;
    return n;
}

Gbk readContent(const RunDir &runDir)
{
    return readFile(runDir.path(kFile)).value_or(Gbk());
}

bool writeContent(const RunDir &runDir, const Gbk &content)
{
    const QString path = runDir.path(kFile);
    // On the first write the folder may not exist yet. The result of mkpath is not looked at,
    // since a missing folder shows up as a failed write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFileAtomically(path, content);
}

} // namespace

std::optional<LastState> parseLastState(const Gbk &content)
{
    const auto read = [&content](const Gbk &key) { return ini::readFrom(content, g(kSection), key); };
    if (read(g(kVersion)).trimmed() != "1")
        return std::nullopt;
    LastState state;
    state.work = read(g(kWork));
    const Gbk mode = read(g(kMode)).trimmed();
    if (mode != g(kWorksMode) && mode != g(kFileMode))
        return std::nullopt;
    state.worksMode = mode == g(kWorksMode);
    state.chapter = read(g(kChapter));
    const auto caret = number(read(g(kCaret)), 0, qlonglong(1) << 40);
    // "1280x800" splits into two parts, each checked below. A value without the "x" gives one
    // part, and "1280x99" fails the lower bound; either rejects the whole state.
    const QList<Gbk> size = read(g(kWindow)).trimmed().split('x');
    const auto maximised = number(read(g(kMaximised)), 0, 1);
    const auto page = number(read(g(kPage)), -1, 6);
    if (!caret || size.size() != 2 || !maximised || !page)
        return std::nullopt;
    const auto width = number(size.at(0), 100, 100000);
    const auto height = number(size.at(1), 100, 100000);
    if (!width || !height)
        return std::nullopt;
    state.caret = *caret;
    state.window = QSize(int(*width), int(*height));
    state.maximised = *maximised == 1;
    state.auxiliaryPage = int(*page);
    for (const Gbk &panel : read(g(kPanels)).split(',')) {
        // Splitting an empty value still yields one empty piece, which must not become a panel
        // without a name.
        if (!panel.trimmed().isEmpty())
            state.panels.append(decode(panel.trimmed()));
    }
    return state;
}

Gbk lastStateContent(const Gbk &content, const LastState &state)
{
    // A damaged file is written anew, keeping only the start-up choice.
    const bool restore = ini::readFrom(content, g(kSection), g(kRestore), "1").trimmed() != "0";
    // Built from empty text, so keys not put below are dropped. The start-up choice therefore has
    // to be read from the old content first.
    Gbk out;
    const auto put = [&out](const Gbk &key, const Gbk &value) { out = ini::writeInto(out, g(kSection), key, value); };
    put(g(kVersion), "1");
    put(g(kRestore), restore ? "1" : "0");
    put(g(kWork), state.work);
    put(g(kMode), state.worksMode ? g(kWorksMode) : g(kFileMode));
    put(g(kChapter), state.chapter);
    put(g(kCaret), QByteArray::number(state.caret));
    put(g(kWindow), QByteArray::number(state.window.width()) + 'x' + QByteArray::number(state.window.height()));
    put(g(kMaximised), state.maximised ? "1" : "0");
    QList<Gbk> panels;
    for (const QString &panel : state.panels)
        panels.append(encode(panel));
    put(g(kPanels), panels.join(','));
    put(g(kPage), QByteArray::number(state.auxiliaryPage));
    return out;
}

std::optional<LastState> readLastState(const RunDir &runDir)
{
    return parseLastState(readContent(runDir));
}

bool writeLastState(const RunDir &runDir, const LastState &state)
{
    return writeContent(runDir, lastStateContent(readContent(runDir), state));
}

bool restoresAtStart(const RunDir &runDir)
{
    // A missing file or key counts as on, and so does any value other than "0".
    return ini::readFrom(readContent(runDir), g(kSection), g(kRestore), "1").trimmed() != "0";
}

bool setRestoresAtStart(const RunDir &runDir, bool on)
{
    // Changes this one key in the existing text. When there was no file, the result has no version
    // key, so parseLastState still reports no state.
    return writeContent(runDir, ini::writeInto(readContent(runDir), g(kSection), g(kRestore), on ? "1" : "0"));
}

} // namespace wensi::revisions
