#include "quickconvert.h"

#include "quicklibrary.h"

#include "common/events.h"
#include "common/gbktext.h"
#include "common/random.h"
#include "templates/tagsources.h"

#include <QRegularExpression>

#include <utility>

namespace wensi::fields {

std::optional<QuickRule> parseRule(const Gbk &line)
{
    const QList<Gbk> parts = text::split(line, "|");
    if (parts.size() != 2)
        return std::nullopt;
    return QuickRule{line, parts[0], parts[1]};
}

QString badCodeText(const Gbk &line)
{
    return QStringLiteral(
               "高速码字特征码不是有效的正则表达式，或能匹配空内容，本条未替换！\r\n\r\n以上出错信息来自：") +
           decode(line);
}

QString drawsTooLongText(const Gbk &line)
{
    return QStringLiteral("高速码字转换已停止：“%1”抽出的内容会使文字比转换前长出 %2 MB 以上，"
                          "余下的内容没有转换。")
        .arg(decode(line))
        .arg(templates::kMaxGrowth / (1024 * 1024));
}

namespace {

// A code that can match nothing at all would match at every position and
// draw a line for each: it is refused like an invalid one.
bool matchesEmpty(const QRegularExpression &re, const QString &text)
{
    if (re.match(QString()).hasMatch())
        return true;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        if (it.next().capturedLength() == 0)
            return true;
    }
    return false;
}

} // namespace

ConvertResult convertText(const RunDir &runDir, const Gbk &rulesText, const Gbk &chapter, const ConvertOptions &options,
                          const ConvertProgress &progress)
{
    ConvertResult result;
    Gbk text = chapter;
    const QList<Gbk> lines = text::split(rulesText, "\r\n");
    if (progress.start)
        progress.start(int(lines.size()));
    templates::TagPassOptions tagOptions;
    tagOptions.listFolder = templates::kFieldListFolder;
    tagOptions.mode = options.mode;
    tagOptions.listTags = options.listTags;
    // One limit for the whole conversion, so that rule after rule cannot
    // each add their share.
    tagOptions.maxSize = chapter.size() + templates::kMaxGrowth;
    const auto report = [&](const QString &message) {
        result.errors.append(message);
        if (progress.message)
            progress.message(message);
    };

    for (qsizetype i = 0; i < lines.size() && !result.stopped; ++i) {
        if (progress.line)
            progress.line(int(i));
        letPendingEventsRun();
        const auto rule = parseRule(lines[i]);
        if (!rule)
            continue;
        if (!rule->drawsFromLibrary()) {
            text = text::replaceAll(text, rule->code, rule->target);
            continue;
        }
        const QRegularExpression re(decode(rule->code));
        QString work = decode(text);
        if (!re.isValid() || matchesEmpty(re, work)) {
            report(badCodeText(rule->line));
            continue;
        }
        qsizetype count = 0;
        for (auto it = re.globalMatch(work); it.hasNext(); it.next())
            ++count;
        // Each draw replaces the first match of the current text. Before the
        // line the last draw put in there is none (that was the first
        // match), so the search goes on from that line: past it in the
        // chapter when the line holds no match, and in the line itself when
        // it does. The current text is done + work from pending on; it is
        // put together again only for a line that matches.
        QString done;
        qsizetype pending = 0;
        qsizetype searchFrom = 0;
        for (qsizetype k = 0; k < count; ++k) {
            if (options.reseedBeforeDraw)
                Random::instance().seedFromUptime();
            const Draw draw = drawLine(runDir, rule->target);
            result.libraryText = draw.libraryText;
            result.drew = true;
            if (!draw.ok)
                report(drawErrorText(rule->target));
            // The drawn line goes in as it is: "$1" or "\" in a library line
            // have no meaning here.
            const QRegularExpressionMatch m = re.match(work, searchFrom);
            if (!m.hasMatch())
                continue;
            const QString line = decode(draw.line);
            // Measured in UTF-16 units, of which a GBK text has at most
            // as many as bytes and at least half as many.
            const qsizetype size = done.size() + work.size() - pending;
            if (size - m.capturedLength() + line.size() > tagOptions.maxSize) {
                report(drawsTooLongText(rule->line));
                result.stopped = true;
                break;
            }
            done += QStringView(work).mid(pending, m.capturedStart() - pending);
            done += line;
            pending = m.capturedEnd();
            searchFrom = pending;
            if (re.match(line).hasMatch()) {
                searchFrom = done.size() - line.size();
                done += QStringView(work).mid(pending);
                work = std::move(done);
                done.clear();
                pending = 0;
            }
        }
        if (count > 0) {
            done += QStringView(work).mid(pending);
            text = encode(done);
        }
        if (result.stopped)
            break;
        if (progress.passRange)
            progress.passRange(options.passes);
        const templates::Expansion expansion =
            templates::tagPasses(runDir, text, tagOptions, options.passes, [&](int j, const Gbk &) {
                if (progress.pass)
                    progress.pass(j);
            });
        text = expansion.text;
        if (expansion.stoppedAt) {
            report(templates::tooLongText(*expansion.stoppedAt));
            result.stopped = true;
        }
    }
    result.text = text;
    return result;
}

} // namespace wensi::fields
