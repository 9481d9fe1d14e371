/*
 * Cuts keys from the end of the GBK text before the caret and converts between status-bar or box
 * texts and the numbers they hold, keeping no state.
 */
#include "monitorkeys.h"

#include "common/pinyin.h"

#include <cmath>

namespace wensi::assist {

Gbk lastBytes(const Gbk &preceding, qsizetype count)
{
    if (count <= 0)
        return {};
    return preceding.right(count);
}

Gbk monitorKey(const Gbk &preceding, int n)
{
    return lastBytes(preceding, qsizetype(n) * 2);
}

Gbk lastCharacter(const Gbk &preceding)
{
    return lastBytes(preceding, 2);
}

int keyLength(const QString &box)
{
    bool ok = false;
    const int n = box.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QString monitorField(const Gbk &lastCharacter)
{
    Gbk pinyin;
    if (lastCharacter.size() == 2)
        pinyin = pinyinOf(uchar(lastCharacter.at(0)), uchar(lastCharacter.at(1)));
    return decode(lastCharacter) + u' ' + QString::fromLatin1(pinyin);
}

std::optional<TaskStep> countDown(const QString &taskField)
{
    bool ok = false;
    const double value = taskField.toDouble(&ok);
    if (!ok || !std::isfinite(value) || !(value > 0))
        return std::nullopt;
    TaskStep step;
    // Fifteen significant digits print whole counts without a fraction: "3" becomes "2", and "1"
    // becomes "0", which is done. "0.5" becomes "-0.5", which is not done, and the next call
    // returns nothing.
    step.field = QString::number(value - 1, 'g', 15);
    step.done = step.field == u"0";
    return step;
}

} // namespace wensi::assist
