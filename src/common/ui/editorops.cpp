#include "editorops.h"

#include "common/lineends.h"

#include <QApplication>
#include <QClipboard>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace wensi::editorops {

QString toEditorText(const Gbk &text)
{
    return lineends::toEditor(text, lineends::Style::CrLf);
}

Gbk fromEditorText(const QString &text)
{
    return lineends::fromEditor(text, lineends::Style::CrLf);
}

Gbk text(const QTextEdit *editor)
{
    // toRawText keeps non-breaking spaces that toPlainText would turn into
    // plain ones.
    return fromEditorText(editor->document()->toRawText());
}

namespace {

constexpr const char *kRewriting = "wensiRewriting";

} // namespace

void replaceText(QTextEdit *editor, const Gbk &text)
{
    QTextDocument *document = editor->document();
    document->setProperty(kRewriting, true);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(toEditorText(text));
    cursor.endEditBlock();
    document->setProperty(kRewriting, false);
}

bool isRewriting(const QTextDocument *document)
{
    return document->property(kRewriting).toBool();
}

void insertThroughClipboard(QTextEdit *editor, const Gbk &text)
{
    const QString s = toEditorText(text);
    QApplication::clipboard()->setText(s);
    // Pasting the clipboard into a rich-text editor could bring formatting
    // with it; the text that was put there is inserted as it is.
    QTextCursor cursor = editor->textCursor();
    cursor.insertText(s);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
}

} // namespace wensi::editorops
