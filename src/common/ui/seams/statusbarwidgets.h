#pragma once

class QWidget;

namespace wensi {

// The status bar 码字_状态条 beside its fields, offered by the shell: a
// subsystem shows a small widget of its own at the right end.
class StatusBarWidgets
{
public:
    virtual ~StatusBarWidgets() = default;

    // The status bar takes widget over.
    virtual void addToStatusBar(QWidget *widget) = 0;
};

} // namespace wensi
