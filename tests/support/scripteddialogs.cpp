/*
 * Answers the program's dialogs from queues, without a window or a wait. The message, question,
 * file, folder and text calls first go through record, which keeps the entry and tells the test's
 * callback, and then take the next scripted reply. An empty queue gives a fixed reply, so a test
 * scripts only the replies it cares about.
 */
#include "scripteddialogs.h"

namespace wensi::test {

void ScriptedDialogs::record(const Shown &entry)
{
    // Appended before the callback runs, so the callback already finds the entry in shown.
    shown.append(entry);
    if (onShow)
        onShow(entry);
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const Shown &s : shown)
        out.append(s.title + u'|' + s.text);
    return out;
}

void ScriptedDialogs::information(const QString &title, const QString &text)
{
    record({QStringLiteral("information"), title, text});
}

void ScriptedDialogs::warning(const QString &title, const QString &text)
{
    record({QStringLiteral("warning"), title, text});
}

void ScriptedDialogs::error(const QString &title, const QString &text)
{
    record({QStringLiteral("error"), title, text});
}

Answer ScriptedDialogs::question(const QString &title, const QString &text, const QList<Answer> &buttons,
                                 std::optional<Answer> defaultButton)
{
    // Recorded as the real boxes resolve it: the first answer offered when
    // none is named.
    record({QStringLiteral("question"), title, text, buttons, defaultButton.value_or(buttons.value(0, Answer::Ok))});
    // Taken after record, so onShow may still queue the answer to the very box being shown.
    return answers.isEmpty() ? Answer::Cancel : answers.dequeue();
}

std::optional<QString> ScriptedDialogs::openFileName(const QString &title, const QString &, const QString &)
{
    record({QStringLiteral("open"), title, {}});
    return paths.isEmpty() ? std::nullopt : paths.dequeue();
}

std::optional<QString> ScriptedDialogs::saveFileName(const QString &title, const QString &, const QString &)
{
    record({QStringLiteral("save"), title, {}});
    return paths.isEmpty() ? std::nullopt : paths.dequeue();
}

std::optional<QString> ScriptedDialogs::folderName(const QString &title, const QString &)
{
    record({QStringLiteral("folder"), title, {}});
    return paths.isEmpty() ? std::nullopt : paths.dequeue();
}

std::optional<QString> ScriptedDialogs::text(const QString &title, const QString &label, const QString &initial)
{
    record({QStringLiteral("text"), title, label});
    // Unlike the file dialogs, an empty queue accepts the initial text; to cancel, a test queues
    // nullopt.
    return texts.isEmpty() ? std::optional<QString>(initial) : texts.dequeue();
}

std::optional<QFont> ScriptedDialogs::font(const QFont &)
{
    // Not recorded in shown, and neither is the colour dialog.
    return fonts.isEmpty() ? std::nullopt : fonts.dequeue();
}

std::optional<QColor> ScriptedDialogs::color(const QColor &)
{
    return colors.isEmpty() ? std::nullopt : colors.dequeue();
}

} // namespace wensi::test
