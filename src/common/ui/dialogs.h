#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace wensi {

enum class Answer { Ok, Yes, No, Cancel };

// Every message box, file, font and colour dialog and every hand-off to the
// desktop goes through this seam, so that tests can answer the questions
// and read the exact texts shown.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual void information(const QString &title, const QString &text) = 0;
    virtual void warning(const QString &title, const QString &text) = 0;
    virtual void error(const QString &title, const QString &text) = 0;
    // buttons: the answers offered, in order (Yes/No/Cancel, Ok/Cancel ...).
    // defaultButton: the answer Enter gives; without one, the first offered.
    // A question whose Yes destroys work defaults to No.
    virtual Answer question(const QString &title, const QString &text, const QList<Answer> &buttons,
                            std::optional<Answer> defaultButton = std::nullopt) = 0;

    // Return nothing when the author cancels. filter uses Qt's form, for
    // example "文本文件(*.txt)".
    virtual std::optional<QString> openFileName(const QString &title, const QString &filter,
                                                const QString &folder) = 0;
    virtual std::optional<QString> saveFileName(const QString &title, const QString &filter,
                                                const QString &folder) = 0;
    virtual std::optional<QString> folderName(const QString &title, const QString &folder) = 0;
    virtual std::optional<QFont> font(const QFont &initial) = 0;
    virtual std::optional<QColor> color(const QColor &initial) = 0;
    // A line of text typed by the author, initial filled in; nothing when
    // cancelled.
    virtual std::optional<QString> text(const QString &title, const QString &label, const QString &initial) = 0;

    virtual void openFolder(const QString &path) = 0;
    virtual void openUrl(const QUrl &url) = 0;
};

} // namespace wensi
