/*
 * Fills Qt's font substitution table so that a Chinese family name that is not installed resolves
 * to an installed CJK face, serif for the Song and Kai names, sans for the Hei ones.
 */
#include "fonts.h"

#include <QFont>
#include <QStringList>

namespace wensi::shell {

void installFontSubstitutes()
{
    // Order is preference; sans faces close the serif list as a last resort.
    const QStringList serif = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
                               QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")};
    const QStringList sans = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                              QStringLiteral("Noto Serif CJK SC")};
    for (const char16_t *name : {u"宋体", u"新宋体", u"仿宋", u"楷体", u"SimSun", u"NSimSun"})
        QFont::insertSubstitutions(QString::fromUtf16(name), serif);
    for (const char16_t *name : {u"黑体", u"微软雅黑", u"SimHei", u"Microsoft YaHei"})
        QFont::insertSubstitutions(QString::fromUtf16(name), sans);
}

} // namespace wensi::shell
