#pragma once

#include <QTextEdit>

#include <optional>

class QMimeData;

namespace wensi::shell {

// The local file a drag carries, when its first address is one: a drag of
// files from the file browser opens the file, wherever it is dropped.
std::optional<QString> droppedFile(const QMimeData *mime);

// The editor 超级编辑框. Whatever is pasted or dragged into it arrives as
// plain text (see plainPastedText): the chapter's formatting comes from the
// editor tools alone, and no hidden table, object or no-break characters of
// a web page or a word processor reach the saved file. A dragged file is
// never typed in as its address: it goes to fileDropped, for the window to
// open as it opens a file dropped anywhere else.
//
// Its document is laid out paragraph by paragraph (ParagraphLayout), so
// that a keystroke costs the same in a chapter of any length.
class ChapterEditor : public QTextEdit
{
    Q_OBJECT
public:
    explicit ChapterEditor(QWidget *parent = nullptr);

signals:
    void fileDropped(const QString &path);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

} // namespace wensi::shell
