#pragma once

#include <QObject>
#include <QStringView>

#include <functional>

namespace wensi {

// Each change the author makes to the editor text, as the text that went and
// the text that came, offered by the document (which keeps a copy of the
// text and so has the text that went at hand). Loading a chapter, New and
// the like are no edits and are not reported; nor are the rewrites of the
// whole text by a tool (editorops::replaceText: layout, conversions, swap,
// quick replacement) and their undo and redo. The texts are the editor's
// raw text (paragraph ends U+2029) and valid only during the call; the call
// comes on the keystroke itself, so a watcher does little.
class TextEdits
{
public:
    virtual ~TextEdits() = default;

    using Watcher = std::function<void(QStringView went, QStringView came)>;
    // Calls watcher on every edit until context is destroyed.
    virtual void watchEdits(QObject *context, Watcher watcher) = 0;
};

} // namespace wensi
