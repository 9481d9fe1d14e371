#pragma once

#include <QString>

namespace wensi {

// The value fields of the status bar 码字_状态条.
enum class StatusField { User, LineCount, CurrentLine, CharacterCount, Task, Monitor, Description };

// The status bar's value fields, offered by the shell. The description
// field is also Workbench::setDescription, which every panel has at hand.
class StatusFields
{
public:
    virtual ~StatusFields() = default;

    virtual void setField(StatusField field, const QString &text) = 0;
    virtual QString field(StatusField field) const = 0;
};

} // namespace wensi
