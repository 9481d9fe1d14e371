/*
 * Creates the two objects and keeps no pointer, leaving their lifetime to the parent.
 */
#include "quickstartup.h"

#include "insertfield.h"
#include "quickpanel.h"

namespace wensi::fields {

void startQuickReplacement(Workbench &workbench, QObject *parent)
{
    new QuickPanel(workbench, parent);
    new FieldInsertion(workbench, parent);
}

} // namespace wensi::fields
