#pragma once

#include "common/ui/seams/searchboxes.h"

#include <QObject>

namespace wensi {
class Workbench;
}

namespace wensi::document {

class BackupPanel;
class LayoutPanel;
class SearchPanel;
class StylePanel;
class TransformPanel;

// The editor's tools in their panels: transforms, search, size, spacing and
// colour, automatic layout and the backups tab. The shell creates this once
// and calls advanceBackupRotation at its start-up step. Offers the search
// boxes of its panels to the other subsystems.
class EditorTools : public QObject, public SearchBoxes
{
    Q_OBJECT
public:
    EditorTools(Workbench &workbench, QObject *parent = nullptr);

    void advanceBackupRotation();

    Gbk searchText() const override;
    void setSearchText(const Gbk &text) override;

    TransformPanel &transforms() const { return *m_transforms; }
    SearchPanel &search() const { return *m_search; }
    StylePanel &style() const { return *m_style; }
    LayoutPanel &layout() const { return *m_layout; }
    BackupPanel &backups() const { return *m_backups; }

private:
    TransformPanel *m_transforms;
    SearchPanel *m_search;
    StylePanel *m_style;
    LayoutPanel *m_layout;
    BackupPanel *m_backups;
};

} // namespace wensi::document
