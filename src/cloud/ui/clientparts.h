#pragma once

// What the files of the cloud client share: the pack types of the launcher
// and the account lists, and the making of named controls.

#include <QPushButton>
#include <QString>

namespace wensi::cloud::clientparts {

// The launcher's types in button order, and the account lists' types.
struct PackType
{
    const char *code;
    const char16_t *caption;
    const char16_t *button;
};
inline constexpr PackType kTypes[] = {
    {"zi", u"字段", u"字段载入按钮"}, {"hu", u"对换", u"对换载入按钮"}, {"xu", u"续写", u"续写载入按钮"},
    {"mo", u"模板", u"模板载入按钮"}, {"fa", u"范例", u"范例载入按钮"},
};
inline constexpr int kFields = 0, kSwaps = 1, kContinuations = 2, kTemplates = 3, kSamples = 4;

template<typename T>
T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

inline QPushButton *button(QWidget *parent, const char16_t *name, const char16_t *text)
{
    return named(new QPushButton(QString::fromUtf16(text), parent), QString::fromUtf16(name));
}

} // namespace wensi::cloud::clientparts
