/*
 * Converts the editor's selection, or the whole text when nothing is selected, with the profile
 * picked from the menu. A profile's converter is loaded at its first use and kept for later ones.
 * The conversion works on a copy of the text, and the editor is written to only when a result came
 * back that differs from it; a failed load ends in a warning instead.
 */
#include "conversionactions.h"

#include "common/events.h"
#include "common/ui/dialogs.h"
#include "common/ui/editorops.h"
#include "common/ui/workbench.h"

#include <QAction>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace wensi::desk {

ConversionActions::ConversionActions(Workbench &workbench, QMenu *menu, const QString &profileFolder, QObject *parent)
    : QObject(parent)
    , m_workbench(workbench)
    , m_profileFolder(profileFolder)
{
    for (const ProfileInfo &info : profiles()) {
        QAction *action = menu->addAction(QString::fromUtf16(info.title));
        action->setObjectName(QString::fromUtf16(info.title));
        action->setToolTip(QString::fromLatin1(info.name));
        // The profile is copied into the lambda because info is gone once the loop ends. Passing
        // this as context drops the connection when this object is destroyed, even if the action
        // lives on.
        connect(action, &QAction::triggered, this, [this, profile = info.profile] { convert(profile); });
    }
}

const Converter *ConversionActions::converter(Profile profile)
{
    auto found = m_converters.find(profile);
    if (found == m_converters.end()) {
        Converter loaded(profile, m_profileFolder);
        // A profile that failed is tried again next time: the author may
        // install the library's data meanwhile.
        if (!loaded.isValid())
            return nullptr;
        found = m_converters.emplace(profile, std::move(loaded)).first;
    }
    // A std::map does not move its elements when others are added, so this pointer stays valid
    // while further profiles are loaded.
    return &found->second;
}

void ConversionActions::convert(Profile profile)
{
    QTextEdit *editor = m_workbench.editor();
    const Converter *c = converter(profile);
    if (!c) {
        const ProfileInfo &info = profileInfo(profile);
        m_workbench.dialogs().warning(QStringLiteral("繁简转换"),
                                      QStringLiteral("无法载入转换方案“%1”（%2），文本未改动。")
                                          .arg(QString::fromUtf16(info.title), QString::fromLatin1(info.name)));
        return;
    }
    QTextCursor cursor = editor->textCursor();
    if (cursor.hasSelection()) {
        const Gbk before = editorops::fromEditorText(cursor.selectedText());
        const std::optional<Gbk> after = c->convert(before, letPendingEventsRun);
        if (!after || *after == before)
            return;
        // Taken before insertText(), which replaces the selection and leaves the cursor behind the
        // new text.
        const int start = cursor.selectionStart();
        const QString text = editorops::toEditorText(*after);
        cursor.beginEditBlock();
        cursor.insertText(text);
        cursor.endEditBlock();
        // The converted text stays selected.
        cursor.setPosition(start);
        // The length is that of the editor's text, not of the GBK bytes: two hanzi are four bytes
        // but two positions.
        cursor.setPosition(start + int(text.size()), QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        return;
    }
    const Gbk before = editorops::text(editor);
    const std::optional<Gbk> after = c->convert(before, letPendingEventsRun);
    if (!after || *after == before)
        return;
    const int caret = cursor.position();
    editorops::replaceText(editor, *after);
    // Conversion keeps the text about as long as it was: the caret stays
    // near where the author left it.
    cursor.setPosition(qMin(caret, editor->document()->characterCount() - 1));
    editor->setTextCursor(cursor);
}

} // namespace wensi::desk
