#pragma once

#include "common/gbk.h"

class QTextDocument;
class QTextEdit;

// The editor as GBK text. Every tool that rewrites the chapter goes through
// these, so that undo and the text-change reactions see it like an edit.
namespace wensi::editorops {

// The whole text with "\r\n" line ends. A CR or LF byte that the editor
// keeps as a character of its own (see lineends.h) reads as that byte.
Gbk text(const QTextEdit *editor);

// Replaces the whole text as one undoable step and marks the document
// modified.
void replaceText(QTextEdit *editor, const Gbk &text);
// True while replaceText changes the document: the change is a tool's
// rewrite of the whole text, not the author's writing.
bool isRewriting(const QTextDocument *document);

// Puts text on the system clipboard and pastes it at the caret, replacing
// the selection; the clipboard keeps the text and the caret ends after it.
void insertThroughClipboard(QTextEdit *editor, const Gbk &text);

// The editor's plain text form of GBK text and back: "\r\n" is a paragraph
// end, a lone "\r" or "\n" stays a character of its own that converts back
// to its byte, so text read out of the editor, changed by a tool and put
// back keeps every byte the tool did not change.
QString toEditorText(const Gbk &text);
Gbk fromEditorText(const QString &text);

} // namespace wensi::editorops
