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
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return out;
}

Gbk applyPair(const Gbk &text, const Pair &pair)
{
    if (pair.source.isEmpty())
        return text;
    return text::replaceAll(text, pair.source, pair.target);
}

Gbk convert(const Gbk &text, const Gbk &table,
            const std::function<void(qsizetype line, qsizetype lines)> &progress)
{
    const QList<Gbk> all = lines(table);
    Gbk result = text;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (progress)
            progress(i + 1, all.size());
        if (const auto pair = pairOf(all[i]))
            result = applyPair(result, *pair);
    }
    return result;
}

} // namespace wensi::swap
