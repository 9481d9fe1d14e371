#pragma once

#include <QColor>
#include <QString>

class QTextEdit;

// The editor's default character format: what governs all text that
// carries no format of its own. Face, size and effect live in the editor's
// font, the colour in its palette (so that text coloured on purpose keeps
// its colour), the offset above the base line on every character.
namespace wensi::document::editorformat {

enum class Effect { None, Bold, Italic, StrikeOut, Underline };

void setSize(QTextEdit *editor, int points);
void setColour(QTextEdit *editor, const QColor &colour);
// Raises every character by points above the base line; does not count as
// a change of the text.
void setOffset(QTextEdit *editor, int points);
void setFont(QTextEdit *editor, const QString &face, int points, Effect effect);
// Face "宋体", size 12, offset 0, no effect, the automatic colour.
void reset(QTextEdit *editor);

int offset(const QTextEdit *editor);

} // namespace wensi::document::editorformat
