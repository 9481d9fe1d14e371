#pragma once

#include "common/gbk.h"

#include <QObject>

class QTextDocument;
class QTextEdit;

namespace wensi {
class Workbench;
}

namespace wensi::assist {

class CharacterTally;
class MonitorPanel;

// The pass that runs on every change of the editor text: it reads the
// characters before the caret and, in this order, refreshes the
// continuation box, the monitor box and the monitor field, the collection
// results, the line fields, counts the writing task down, updates the
// character count, and has the document back the text up, save it when
// automatic saving is on and show the save button.
class TypingMonitor : public QObject
{
    Q_OBJECT
public:
    TypingMonitor(Workbench &workbench, MonitorPanel &panel, QObject *parent = nullptr);

    void runPass();

    // The text of the up to 20 positions before the caret, as GBK with
    // "\r\n" paragraph ends. Read out of the document character by
    // character, so the editor's selection never moves and the text does not
    // change.
    Gbk precedingText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void contentsChanged();
    bool composing() const;
    void countTaskDown();

    Workbench &m_workbench;
    MonitorPanel &m_panel;
    QTextEdit *m_editor;
    QTextDocument *m_document;
    CharacterTally *m_tally;
    bool m_inInputMethod = false;
    bool m_changedByInputMethod = false;
};

// Builds the monitor panel, the task box and the pass. The pass takes the
// backup and the automatic save over, so it comes after the document.
void startTypingMonitor(Workbench &workbench, QObject *parent);

} // namespace wensi::assist
