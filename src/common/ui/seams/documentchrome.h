#pragma once

#include <QString>

namespace wensi {

// What the editor frame shows of the open document, offered by the shell,
// which owns the frame: the name label 当前文本名标签 and, on the button
// bar, the save button 文本保存按钮 and the automatic-save toggle
// 自动保存按钮. The document keeps them up to date.
class DocumentChrome
{
public:
    virtual ~DocumentChrome() = default;

    virtual void setNameLabel(const QString &text) = 0;
    // Shown while there are changes that a click would save.
    virtual void setSaveButtonShown(bool shown) = 0;
    virtual bool autoSave() const = 0;
    virtual void setAutoSave(bool on) = 0;
};

} // namespace wensi
