#pragma once

class QObject;

namespace wensi {
class Workbench;
}

namespace wensi::fields {

// Start-up step of the quick replacement list: the "替换" page with its
// library list, the conversion button, and the insertion of fields on a
// double click (which draws from the libraries). Runs after the field panel
// has been built.
void startQuickReplacement(Workbench &workbench, QObject *parent);

} // namespace wensi::fields
