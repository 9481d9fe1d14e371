#include "chaptereditor.h"

#include "paragraphlayout.h"

#include "shell/pastedtext.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QUrl>

namespace wensi::shell {

std::optional<QString> droppedFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = mime->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return std::nullopt;
    return urls.first().toLocalFile();
}

namespace {

// The text a paste or a drop offers. A word processor may offer HTML alone;
// its text is taken without the markup.
QString offeredText(const QMimeData *source)
{
    if (source->hasText())
        return source->text();
    if (source->hasHtml())
        return QTextDocumentFragment::fromHtml(source->html()).toPlainText();
    return QString();
}

} // namespace

ChapterEditor::ChapterEditor(QWidget *parent)
    : QTextEdit(parent)
{
    document()->setDocumentLayout(new ParagraphLayout(document()));
}

bool ChapterEditor::canInsertFromMimeData(const QMimeData *source) const
{
    return (source->hasText() && !source->text().isEmpty()) || source->hasHtml();
}

void ChapterEditor::insertFromMimeData(const QMimeData *source)
{
    const QString text = plainPastedText(offeredText(source));
    if (text.isEmpty())
        return;
    // One paste is one step of undo.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

// A drag that carries addresses is a file for the window (or nothing, for
// an address that is no local file); only a drag of text inserts text.
void ChapterEditor::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasUrls())
        QTextEdit::dragEnterEvent(event);
    else if (droppedFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ChapterEditor::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasUrls())
        QTextEdit::dragMoveEvent(event);
    else if (droppedFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ChapterEditor::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls()) {
        QTextEdit::dropEvent(event);
    } else if (const std::optional<QString> path = droppedFile(event->mimeData())) {
        event->acceptProposedAction();
        emit fileDropped(*path);
    } else {
        event->ignore();
    }
}

} // namespace wensi::shell
