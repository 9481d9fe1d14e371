/*
 * Applies a swap table to a text, line by line, each line working on the result of the last, so
 * their order matters: "甲|乙" followed by "乙|丙" turns 甲 into 丙.
 */
#include "swaptable.h"

#include "common/gbktext.h"

namespace wensi::swap {

std::optional<Pair> pairOf(const Gbk &line)
{
    const QList<Gbk> parts = text::split(line, QByteArrayLiteral("|"));
    if (parts.size() != 2)
        return std::nullopt;
    return Pair{parts[0], parts[1]};
}

QList<Gbk> lines(const Gbk &table)
{
    QList<Gbk> out = text::split(table, QByteArrayLiteral("\n"));
    for (Gbk &line : out) {
        // A byte test is enough, as the second byte of a GBK character is never a carriage return.
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return out;
}

std::optional<Gbk> applyPair(const Gbk &text, const Pair &pair, qsizetype maxSize)
{
    if (pair.source.isEmpty())
        return text;
    // The matches are counted first, so that a result too long is never
    // built; counting stops as soon as the limit is passed.
    const qsizetype change = pair.target.size() - pair.source.size();
    // Only a pair that lengthens the text can pass the limit; this also keeps the division from a
    // zero change.
    if (change > 0) {
        // With a limit of 100, a text of 90 and a change of 4, room is 2: two matches give 98, a
        // third would give 102.
        const qsizetype room = (maxSize - text.size()) / change;
        qsizetype matches = 0;
        for (qsizetype at = text::find(text, pair.source); at >= 0; at = text::find(text, pair.source, at + pair.source.size())) {
            if (++matches > room)
                return std::nullopt;
        }
    }
    return text::replaceAll(text, pair.source, pair.target);
}

Gbk convert(const Gbk &text, const Gbk &table,
            const std::function<void(qsizetype line, qsizetype lines)> &progress, qsizetype *stoppedAt,
            qsizetype maxGrowth)
{
    const QList<Gbk> all = lines(table);
    const qsizetype maxSize = text.size() + maxGrowth;
    Gbk result = text;
    if (stoppedAt)
        *stoppedAt = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (progress)
            progress(i + 1, all.size());
        const auto pair = pairOf(all[i]);
        // Skipped lines still count, so stoppedAt matches the table as the user sees it.
        if (!pair)
            continue;
        std::optional<Gbk> next = applyPair(result, *pair, maxSize);
        if (!next) {
            if (stoppedAt)
                *stoppedAt = i + 1;
            break;
        }
        result = std::move(*next);
    }
    return result;
}

QString tooLongText(qsizetype line, const Gbk &lineText)
{
    QString shown = decode(lineText);
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("…");
    return QStringLiteral("对换已停止：第 %1 行“%2”会使文字比对换前长出 %3 MB 以上，此行及其后各行未执行。")
        .arg(line)
        .arg(shown)
        .arg(kMaxGrowth / (1024 * 1024));
}

} // namespace wensi::swap
