#pragma once

#include "common/ui/seams/changesteps.h"
#include "common/ui/seams/chaptersaves.h"
#include "common/ui/seams/currentdocument.h"
#include "common/ui/seams/openchapter.h"
#include "common/ui/seams/textedits.h"
#include "document/document.h"
#include "document/textwriter.h"
#include "textmirror.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QTextEdit;

namespace wensi {
class Workbench;
}

namespace wensi::document {

// The editor's document: New, Open, Save, Save As, Print, Load, the save
// question and the dropped file, wired to the editor 超级编辑框 and to what
// the editor frame shows of it (DocumentChrome: the name label and the save
// buttons). Offers itself to the other subsystems as the CurrentDocument,
// and reports the author's edits (TextEdits) and saves (ChapterSaves).
class DocumentController : public QObject, public CurrentDocument, public ChangeSaving, public TextEdits, public ChapterSaves,
                           public OpenChapter
{
    Q_OBJECT
public:
    DocumentController(Workbench &workbench, QObject *parent = nullptr);
    // Waits for an automatic save still on its way.
    ~DocumentController() override;

    const State &state() const { return m_state; }

    // The save question: true when the caller must stop. Waits for the
    // automatic saves on their way first, so that it asks only about text
    // that is not on disk.
    bool askToSave() override;

    void newDocument();
    void open();
    // fromCommand: started by the menu, the toolbar or 文本保存按钮, which
    // hide that button afterwards. Returns whether the text was written; a
    // failure says so in a message box and in the status bar.
    bool save(bool fromCommand = true);
    void saveAs();
    void print();
    bool load(const QString &path) override;
    void openDropped(const QString &path);
    // A file named from outside the window (the command line, the
    // desktop's "open with"): the save question, then the file, opened as
    // the dialog of open() would open it.
    void openNamed(const QString &path);

    // Works mode (set by the works directory when it opens a chapter) and
    // back; the name is the chapter's file name.
    void setWorksMode(const QString &documentName) override;
    void setFileMode() override;
    void setDocumentName(const QString &name);
    bool changedSinceLoad() const override { return m_state.changedSinceLoad; }
    void setChangedSinceLoad(bool changed) { m_state.changedSinceLoad = changed; }

    // The automatic-save button's state; on a text change with it pressed
    // the document is saved.
    bool autoSave() const;
    void setAutoSave(bool on) override;

    // Called on every change of the editor text by the author: shows the
    // save button, marks the text changed and saves when automatic saving
    // is on. Connected to the editor by the controller itself until the
    // typing monitor calls it in its pass (setMonitorDriven). The
    // automatic save is written by a thread of its own from a snapshot of
    // the text, so the keystroke never waits for it; its result comes back
    // as a queued event (title and modified flag when the text has not
    // changed since, a message box at the first of a row of failures).
    void textChanged() override;
    void setMonitorDriven(bool driven) override;
    // Waits until the automatic saves asked for so far are written and
    // takes their results.
    void settleAutoSaves();

    // Writes the caret's line into the status bar's current-line field.
    void showCurrentLine();

    // TextEdits: the mirror's changes, less those of loading a text.
    void watchEdits(QObject *context, Watcher watcher) override;
    // ChapterSaves
    bool worksMode() const override { return m_state.mode == SaveMode::Works; }
    QString work() const override;
    void watchSaves(QObject *context, std::function<void()> saved) override;
    // OpenChapter
    QString chapterPath() const override;
    void watchRenames(QObject *context, std::function<void(const QString &, const QString &)> renamed) override;

signals:
    // Save or Save As wrote the chapter.
    void chapterSaved();
    // Save As wrote the chapter under a new path.
    void chapterRenamed(const QString &from, const QString &to);

public:
    // Set when the left mouse button is pressed in the editor; the
    // continuation panel reads and clears it.
    bool editorClicked() const { return m_editorClicked; }
    void setEditorClicked(bool clicked) { m_editorClicked = clicked; }

private:
    void openChosen(const QString &path);
    // The document state of a new text (name, label, title, target), the
    // editor already emptied.
    void becomeNewText();
    // Keeps the text a file other than the document's own holds before a
    // Save replaces it; false when it could not be kept.
    bool keepEarlierTextOf(const QString &target, const QByteArray &content);
    void setEditorText(const Gbk &text, lineends::Style style);
    void submitAutoSave();
    void takeAutoSaveResults();
    void reportSaveFailure(const QString &target);
    void classifyEdit(QStringView went, QStringView came);
    // The editor text as a save writes it: the document's line ends, in the
    // encoding its file came in. Has the writer compare the copy the
    // automatic save and the backups write from with that text.
    QByteArray fileContent();
    void showEncodingRead(encoding::Encoding encoding);
    void setNameLabel(const QString &fileName);
    void setSaveButtonShown(bool shown);
    void setTitle(const QString &title);
    Gbk worksFolder() const;

    Workbench &m_workbench;
    QTextEdit *m_editor;
    State m_state;
    // The file the last Load read, until the works directory takes it as
    // its chapter (setWorksMode) or the document changes otherwise.
    QString m_loadedPath;
    bool m_loading = false;
    // The edit being reported is no writing by the author: a load, New, a
    // tool's rewrite of the whole text, or the undo or redo of one.
    bool m_quietEdit = false;
    // The texts of the last rewrites, to know their undo and redo.
    struct Rewrite
    {
        qsizetype wentSize;
        qsizetype cameSize;
        size_t wentHash;
        size_t cameHash;
    };
    static constexpr qsizetype kRememberedRewrites = 16;
    QList<Rewrite> m_rewrites;
    bool m_editorClicked = false;
    QMetaObject::Connection m_onTextChange;
    // Counts every change of the text and of the save target: an automatic
    // save clears the modified flag only when nothing changed after it.
    quint64 m_generation = 0;
    // Titles to show after the automatic saves on their way, by generation.
    QHash<quint64, QString> m_autoSaveTitles;
    bool m_autoSaveFailing = false;
    QPointer<TextMirror> m_mirror;
    TextWriter m_writer;
};

} // namespace wensi::document
