#pragma once

#include "common/ui/dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace wensi::test {

// The dialog seam for tests: questions are answered from a script, file
// dialogs return scripted paths, and every text shown is recorded.
class ScriptedDialogs final : public Dialogs
{
public:
    struct Shown
    {
        QString kind; // "information", "warning", "error", "question", "open", "save", "folder"
        QString title;
        QString text;
        // For questions: the answers offered and the one Enter would give.
        QList<Answer> buttons = {};
        std::optional<Answer> defaultButton = std::nullopt;
    };

    QList<Shown> shown;
    QQueue<Answer> answers;            // for question(); Cancel when empty
    QQueue<std::optional<QString>> paths; // for the file and folder dialogs; cancelled when empty
    QQueue<std::optional<QFont>> fonts;
    QQueue<std::optional<QColor>> colors;
    // For text(): a typed line; the initial text when empty.
    QQueue<std::optional<QString>> texts;
    // Called with every entry as it is shown, while the caller waits for the
    // box: a test reads the state of the program at that moment.
    std::function<void(const Shown &)> onShow;
    QStringList openedFolders;
    QList<QUrl> openedUrls;

    // "title|text" of every message box, in order.
    QStringList messages() const;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

    void information(const QString &title, const QString &text) override;
    void warning(const QString &title, const QString &text) override;
    void error(const QString &title, const QString &text) override;
    Answer question(const QString &title, const QString &text, const QList<Answer> &buttons,
                    std::optional<Answer> defaultButton = std::nullopt) override;
    std::optional<QString> openFileName(const QString &title, const QString &filter,
                                        const QString &folder) override;
    std::optional<QString> saveFileName(const QString &title, const QString &filter,
                                        const QString &folder) override;
    std::optional<QString> folderName(const QString &title, const QString &folder) override;
    std::optional<QFont> font(const QFont &initial) override;
    std::optional<QString> text(const QString &title, const QString &label, const QString &initial) override;
    std::optional<QColor> color(const QColor &initial) override;
    void openFolder(const QString &path) override { openedFolders.append(path); }
    void openUrl(const QUrl &url) override { openedUrls.append(url); }

private:
    void record(const Shown &entry);
};

} // namespace wensi::test
