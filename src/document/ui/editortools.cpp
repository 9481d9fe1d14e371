#include "editortools.h"

#include "backuppanel.h"
#include "layoutpanel.h"
#include "searchpanel.h"
#include "stylepanel.h"
#include "transformpanel.h"

namespace wensi::document {

EditorTools::EditorTools(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_transforms(new TransformPanel(workbench, this))
    , m_search(new SearchPanel(workbench, this))
    , m_style(new StylePanel(workbench, this))
    , m_layout(new LayoutPanel(workbench, this))
    , m_backups(new BackupPanel(workbench, this))
{
}

void EditorTools::advanceBackupRotation()
{
    m_backups->advanceRotation();
}

} // namespace wensi::document
