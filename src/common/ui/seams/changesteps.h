#pragma once

namespace wensi {

// What follows each change of the editor text once the typing monitor has
// looked at it: the per-change backup, then the automatic save with the
// changed-since-load flag and the save button. The document subsystem runs
// them on every change by itself until the typing monitor takes them over
// (monitorDrives), so that each runs once per change, in the monitor's
// order, and still runs where no monitor exists.

// Offered by the backup tab.
class ChangeBackup
{
public:
    virtual ~ChangeBackup() = default;

    virtual void setMonitorDriven(bool driven) = 0;
    // One backup of the whole text, when backing up is on.
    virtual void backUp() = 0;
};

// Offered by the document.
class ChangeSaving
{
public:
    virtual ~ChangeSaving() = default;

    virtual void setMonitorDriven(bool driven) = 0;
    // The automatic save when it is on, then the changed-since-load flag
    // and the save button.
    virtual void textChanged() = 0;
};

} // namespace wensi
