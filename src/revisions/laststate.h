#pragma once

#include "common/gbk.h"
#include "common/rundir.h"

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// Where the author left off, kept in "\db\shangci.ini" (docs/formats.md):
// the active work, the open chapter and its caret, the window's size and
// the panels shown, and whether the program starts from it at all.
namespace wensi::revisions {

struct LastState
{
    Gbk work;             // the activated work's name; empty when none
    bool worksMode = false;
    Gbk chapter;          // the chapter's full path as GBK text; empty for the new text
    qsizetype caret = 0;  // the caret's position in the editor
    QSize window;         // the main window's size
    bool maximised = false;
    QList<QString> panels; // the toolbar buttons whose panels were shown ("字段", "目录" ...)
    int auxiliaryPage = -1; // the page of the auxiliary panel shown, -1 when hidden
};

// The state kept, or nothing when the file is missing or damaged (then the
// program starts as it always has).
std::optional<LastState> readLastState(const RunDir &runDir);
// Writes the state, keeping the start-up choice; false when it cannot be
// written.
bool writeLastState(const RunDir &runDir, const LastState &state);

// "启动时恢复上次状态": on unless the author turned it off.
bool restoresAtStart(const RunDir &runDir);
bool setRestoresAtStart(const RunDir &runDir, bool on);

// The same on the file's text, for tests and the two functions above.
std::optional<LastState> parseLastState(const Gbk &content);
Gbk lastStateContent(const Gbk &content, const LastState &state);

} // namespace wensi::revisions
