#include "scripteddialogs.h"

namespace wensi::test {

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const Shown &s : shown)
        out.append(s.title + u'|' + s.text);
    return out;
}

void ScriptedDialogs::information(const QString &title, const QString &text)
{
    shown.append({QStringLiteral("information"), title, text});
}

void ScriptedDialogs::warning(const QString &title, const QString &text)
{
    shown.append({QStringLiteral("warning"), title, text});
}

void ScriptedDialogs::error(const QString &title, const QString &text)
{
    shown.append({QStringLiteral("error"), title, text});
}

Answer ScriptedDialogs::question(const QString &title, const QString &text, const QList<Answer> &)
{
    shown.append({QStringLiteral("question"), title, text});
    return answers.isEmpty() ? Answer::Cancel : answers.dequeue();
}

std::optional<QString> ScriptedDialogs::openFileName(const QString &title, const QString &, const QString &)
{
    shown.append({QStringLiteral("open"), title, {}});
    return paths.isEmpty() ? std::nullopt : paths.dequeue();
}

std::optional<QString> ScriptedDialogs::saveFileName(const QString &title, const QString &, const QString &)
{
    shown.append({QStringLiteral("save"), title, {}});
    return paths.isEmpty() ? std::nullopt : paths.dequeue();
}

std::optional<QString> ScriptedDialogs::folderName(const QString &title, const QString &)
{
    shown.append({QStringLiteral("folder"), title, {}});
    return paths.isEmpty() ? std::nullopt : paths.dequeue();
}

std::optional<QFont> ScriptedDialogs::font(const QFont &)
{
    return fonts.isEmpty() ? std::nullopt : fonts.dequeue();
}

std::optional<QColor> ScriptedDialogs::color(const QColor &)
{
    return colors.isEmpty() ? std::nullopt : colors.dequeue();
}

} // namespace wensi::test
