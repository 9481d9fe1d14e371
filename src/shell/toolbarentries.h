#pragma once

#include <QList>
#include <QRect>
#include <QString>

namespace wensi::shell {

// The buttons of the main toolbar 上边工具条, left to right.
struct ToolbarEntry
{
    enum Kind { Push, TwoState, DropDown, Separator };

    QString text;
    QString tooltip;
    Kind kind = Push;
    int icon = -1;       // position in the toolbar's icon strip, -1 for none
    QString panel;       // objectName of the frame a two-state button shows
    QRect panelGeometry; // where it shows it; empty when the layout places it
};

const QList<ToolbarEntry> &toolbarEntries();

} // namespace wensi::shell
