/*
 * Turns a day's figures into ten cells of text that must stay in the order of the ten headings.
 */
#include "table.h"

namespace wensi::stats {

QStringList tableHeader()
{
    return {QStringLiteral("日期"),     QStringLiteral("作品"),         QStringLiteral("新增字数"),
            QStringLiteral("删除字数"), QStringLiteral("净增字数"),     QStringLiteral("码字时间(分钟)"),
            QStringLiteral("时速(字/小时)"), QStringLiteral("保存章节"), QStringLiteral("日更目标"),
            QStringLiteral("达标")};
}

QStringList tableRow(const DayRow &row, const QString &work)
{
    const Figures &f = row.figures;
    // Stays empty without a target, so the last two cells are blank instead of 否.
    QString met;
    if (row.target > 0)
        met = f.net() >= row.target ? QStringLiteral("是") : QStringLiteral("否");
    // A net of 50 in 90000 ms gives 1.5 minutes and 2000 an hour.
    return {row.day.toString(QStringLiteral("yyyy-MM-dd")),
            work,
            QString::number(f.added),
            QString::number(f.removed),
            QString::number(f.net()),
            QString::number(double(f.typingMs) / 60000.0, 'f', 1),
            QString::number(qRound64(perHour(f))),
            QString::number(f.chapters),
            row.target > 0 ? QString::number(row.target) : QString(),
            met};
}

} // namespace wensi::stats
