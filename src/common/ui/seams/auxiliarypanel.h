#pragma once

#include <functional>

class QObject;

namespace wensi {

// The auxiliary panel 第二辅助外形框 with its tab control, offered by the
// shell, which places it and the tab strip 下类选择夹 below the editor.
// Subsystems fill its pages (Workbench::auxiliaryPage) and show them here.
class AuxiliaryPanel
{
public:
    // The pages in tab order.
    enum Page : int { FieldLibrary, Templates, Annotations, Backups, Collection, Works, QuickReplacement };

    virtual ~AuxiliaryPanel() = default;

    // Shows the panel on page, in front of the side panels, with its tab
    // strip, and makes room for it.
    virtual void showPage(int page) = 0;
    // The page the author sees; -1 while the panel is hidden.
    virtual int shownPage() const = 0;

    // Calls reopened(page) whenever the page the panel already shows is
    // asked for again (its tab on the strip clicked once more). Nothing is
    // shown anew then, so a page that lists what may have changed since
    // (the backup files) lists it here; every other opening shows the page.
    // The call is forgotten when context is destroyed.
    virtual void watchReopening(QObject *context, std::function<void(int page)> reopened) = 0;
};

} // namespace wensi
