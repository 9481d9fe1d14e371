#include "editorformat.h"

#include <QApplication>
#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace wensi::document::editorformat {

namespace {

const char *const kOffsetProperty = "wensiOffsetPoints";

void applyFont(QTextEdit *editor, const QFont &font)
{
    // The widget's font is the source of the document's default font; set
    // there, a later style change of the window does not undo it.
    editor->setFont(font);
}

} // namespace

void setSize(QTextEdit *editor, int points)
{
    QFont font = editor->font();
    font.setPointSize(qMax(1, points));
    applyFont(editor, font);
    // The offset is kept as a share of the size.
    if (offset(editor) != 0)
        setOffset(editor, offset(editor));
}

void setColour(QTextEdit *editor, const QColor &colour)
{
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Text, colour);
    editor->setPalette(palette);
}

void setOffset(QTextEdit *editor, int points)
{
    editor->setProperty(kOffsetProperty, points);
    const int size = qMax(1, editor->font().pointSize());
    QTextCharFormat raised;
    raised.setBaselineOffset(100.0 * points / size);
    QTextDocument *document = editor->document();
    const bool modified = document->isModified();
    QTextCursor all(document);
    all.select(QTextCursor::Document);
    all.mergeCharFormat(raised);
    editor->mergeCurrentCharFormat(raised);
    document->setModified(modified);
}

int offset(const QTextEdit *editor)
{
    return editor->property(kOffsetProperty).toInt();
}

void setFont(QTextEdit *editor, const QString &face, int points, Effect effect)
{
    QFont font(face, qMax(1, points));
    font.setBold(effect == Effect::Bold);
    font.setItalic(effect == Effect::Italic);
    font.setStrikeOut(effect == Effect::StrikeOut);
    font.setUnderline(effect == Effect::Underline);
    applyFont(editor, font);
    // The offset is kept as a share of the size.
    if (offset(editor) != 0)
        setOffset(editor, offset(editor));
}

void reset(QTextEdit *editor)
{
    setFont(editor, QStringLiteral("宋体"), 12, Effect::None);
    setColour(editor, QApplication::palette(editor).color(QPalette::Text));
    setOffset(editor, 0);
}

} // namespace wensi::document::editorformat
