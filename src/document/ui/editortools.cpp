/*
 * Builds the tool panels as children of one object and passes calls on to them. A search text set
 * here also fills the style panel's word box, while reading it back asks the search panel alone.
 */
#include "editortools.h"

#include "backuppanel.h"
#include "layoutpanel.h"
#include "searchpanel.h"
#include "stylepanel.h"
#include "transformpanel.h"

#include "common/ui/workbench.h"

namespace wensi::document {

EditorTools::EditorTools(Workbench &workbench, QObject *parent)
    : QObject(parent)
    , m_transforms(new TransformPanel(workbench, this))
    , m_search(new SearchPanel(workbench, this))
    , m_style(new StylePanel(workbench, this))
    , m_layout(new LayoutPanel(workbench, this))
    , m_backups(new BackupPanel(workbench, this))
{
    // Registered last, when the panels behind both search-box methods exist.
    workbench.provide<SearchBoxes>(this);
}

void EditorTools::advanceBackupRotation()
{
    m_backups->advanceRotation();
}

Gbk EditorTools::searchText() const
{
    return m_search->searchText();
}

void EditorTools::setSearchText(const Gbk &text)
{
    m_search->setSearchText(text);
    m_style->setWord(text);
}

} // namespace wensi::document
