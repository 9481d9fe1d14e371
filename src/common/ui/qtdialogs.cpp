/*
 * Puts the program's questions and messages on screen through Qt's modal dialogs and turns the
 * outcome into plain values. Each call that asks something blocks in a nested event loop until the
 * author answers, then returns the answer, or nothing when a file, font, colour or text dialog is
 * cancelled. Message boxes share one table of button labels, and the dialogs open over the same
 * parent widget. Folders and web addresses are handed to the desktop instead.
 */
#include "qtdialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace wensi {

namespace {

// The labels are set here, so they stay Chinese whatever translation Qt has loaded.
QString buttonText(Answer a)
{
    switch (a) {
    case Answer::Ok:
        return QStringLiteral("确定");
    case Answer::Yes:
        return QStringLiteral("是");
    case Answer::No:
        return QStringLiteral("否");
    case Answer::Cancel:
        return QStringLiteral("取消");
    }
    return {};
}

// The role tells the platform's style where to place a button, and QMessageBox which one Escape
// stands for: a sole RejectRole button, otherwise a sole NoRole button. With Yes, No and Cancel
// that is Cancel; with Yes and No it is No.
QMessageBox::ButtonRole roleOf(Answer a)
{
    switch (a) {
    case Answer::Ok:
        return QMessageBox::AcceptRole;
    case Answer::Yes:
        return QMessageBox::YesRole;
    case Answer::No:
        return QMessageBox::NoRole;
    case Answer::Cancel:
        return QMessageBox::RejectRole;
    }
    return QMessageBox::InvalidRole;
}

void show(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    box.addButton(buttonText(Answer::Ok), QMessageBox::AcceptRole);
    box.exec();
}

} // namespace

QtDialogs::QtDialogs(QWidget *parent)
    : m_parent(parent)
{
}

void QtDialogs::information(const QString &title, const QString &text)
{
    show(m_parent, QMessageBox::Information, title, text);
}

void QtDialogs::warning(const QString &title, const QString &text)
{
    show(m_parent, QMessageBox::Warning, title, text);
}

void QtDialogs::error(const QString &title, const QString &text)
{
    show(m_parent, QMessageBox::Critical, title, text);
}

Answer QtDialogs::question(const QString &title, const QString &text, const QList<Answer> &buttons,
                           std::optional<Answer> defaultButton)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, m_parent);
    QList<QPair<QAbstractButton *, Answer>> offered;
    // Without a stated default the first answer offered counts: for {Yes, No} that is Yes, so a
    // destructive question has to pass No itself.
    const Answer byDefault = defaultButton.value_or(buttons.value(0, Answer::Ok));
    for (Answer a : buttons) {
        QPushButton *button = box.addButton(buttonText(a), roleOf(a));
        offered.append({button, a});
        // Set explicitly: left to itself the box would make Yes the default.
        if (a == byDefault)
            box.setDefaultButton(button);
    }
    box.exec();
    // Buttons added by text have no StandardButton value that exec() could return, so the click is
    // matched by pointer against the pairs kept above.
    for (const auto &[button, answer] : offered) {
        if (box.clickedButton() == button)
            return answer;
    }
    // Closed with the window's close button: the safest answer offered.
    return buttons.contains(Answer::Cancel) ? Answer::Cancel : buttons.value(buttons.size() - 1, Answer::Cancel);
}

std::optional<QString> QtDialogs::openFileName(const QString &title, const QString &filter, const QString &folder)
{
    const QString path = QFileDialog::getOpenFileName(m_parent, title, folder, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> QtDialogs::saveFileName(const QString &title, const QString &filter, const QString &folder)
{
    // Only a path is chosen here and nothing is written; Qt's dialog by default asks before an
    // existing file is taken.
    const QString path = QFileDialog::getSaveFileName(m_parent, title, folder, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> QtDialogs::folderName(const QString &title, const QString &folder)
{
    const QString path = QFileDialog::getExistingDirectory(m_parent, title, folder);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> QtDialogs::text(const QString &title, const QString &label, const QString &initial)
{
    bool ok = false;
    const QString typed = QInputDialog::getText(m_parent, title, label, QLineEdit::Normal, initial, &ok);
    // The flag decides, not the text: an empty line confirmed with OK is an answer and comes back
    // as an empty string.
    if (!ok)
        return std::nullopt;
    return typed;
}

std::optional<QFont> QtDialogs::font(const QFont &initial)
{
    // The dialog lists installed faces only; a name that an installed face
    // stands in for (宋体) would open it on its first face. It opens on the
    // face that draws the font, and a font kept in that face keeps its name.
    const QString face = QFontInfo(initial).family();
    QFont shown = initial;
    shown.setFamilies({face});
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, shown, m_parent);
    if (!ok)
        return std::nullopt;
    // Still the face the dialog opened on, so the author's size and style are kept under the
    // original family names. If another face was picked, its own name stands.
    if (chosen.family() == face)
        chosen.setFamilies(initial.families());
    return chosen;
}

std::optional<QColor> QtDialogs::color(const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, m_parent);
    // QColorDialog reports a cancel as an invalid colour.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

void QtDialogs::openFolder(const QString &path)
{
    // fromLocalFile takes the path literally, so a "#" or "%" in a folder name stays part of the
    // path.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtDialogs::openUrl(const QUrl &url)
{
    // Only web addresses: a setting that names a program or a local file
    // must not start it.
    if (url.scheme() == u"http" || url.scheme() == u"https")
        QDesktopServices::openUrl(url);
}

} // namespace wensi
