#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace wensi {

// Where the chapter is saved and when it was, offered by the document: in
// works mode Save writes into the activated work (ActiveWork), in file mode
// to the document's own path.
class ChapterSaves
{
public:
    virtual ~ChapterSaves() = default;

    virtual bool worksMode() const = 0;
    // The name (in the works list) of the work a Save writes into: the work
    // the open chapter came from, or for a new text the activated work.
    // Empty in file mode or when there is none.
    virtual QString work() const = 0;
    // Calls saved after every Save or Save As the author asked for that
    // wrote the file (not the automatic save), until context is destroyed.
    virtual void watchSaves(QObject *context, std::function<void()> saved) = 0;
};

} // namespace wensi
