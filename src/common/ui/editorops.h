#pragma once

#include "common/gbk.h"

class QTextEdit;

// The editor as GBK text. Every tool that rewrites the chapter goes through
// these, so that undo and the text-change reactions see it like an edit.
namespace wensi::editorops {

// The whole text with "\r\n" line ends.
Gbk text(const QTextEdit *editor);

// Replaces the whole text as one undoable step and marks the document
// modified.
void replaceText(QTextEdit *editor, const Gbk &text);

// Puts text on the system clipboard and pastes it at the caret, replacing
// the selection; the clipboard keeps the text and the caret ends after it.
void insertThroughClipboard(QTextEdit *editor, const Gbk &text);

// The editor's plain text form of GBK text ("\r\n" becomes a paragraph end).
QString toEditorText(const Gbk &text);
Gbk fromEditorText(const QString &text);

} // namespace wensi::editorops
