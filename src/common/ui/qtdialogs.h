/*
 * Declares the on-screen implementation of Dialogs, whose callers need only the interface. The one
 * state it holds is the parent widget, which each dialog reads when it opens, so one object can
 * serve before and after that widget exists.
 */
#pragma once

#include "dialogs.h"

#include <QPointer>
#include <QWidget>

namespace wensi {

// The seam as the author meets it: Qt's message boxes and dialogs, parented
// to the main window.
class QtDialogs final : public Dialogs
{
public:
    explicit QtDialogs(QWidget *parent = nullptr);
    // Affects dialogs opened from now on. Null is allowed and gives dialogs without a parent.
    void setParent(QWidget *parent) { m_parent = parent; }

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
    void openFolder(const QString &path) override;
    void openUrl(const QUrl &url) override;

private:
    // Not owned. QPointer turns null when the widget is destroyed, so a later dialog opens without
    // a parent instead of using a dangling pointer.
    QPointer<QWidget> m_parent;
};

} // namespace wensi
