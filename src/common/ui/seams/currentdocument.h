#pragma once

#include <QString>

namespace wensi {

// The open document as other subsystems use it, offered by the document
// controller: the works directory opens chapters through it.
class CurrentDocument
{
public:
    virtual ~CurrentDocument() = default;

    // Whether the text changed since it was loaded.
    virtual bool changedSinceLoad() const = 0;
    // The save question: true when the caller must stop.
    virtual bool askToSave() = 0;
    // Loads a file into the editor; false (and a message) when it cannot be
    // read.
    virtual bool load(const QString &path) = 0;
    // Works mode: Save writes into the activated work's folder under this
    // name. File mode: Save writes the document path.
    virtual void setWorksMode(const QString &documentName) = 0;
    virtual void setFileMode() = 0;
    virtual void setAutoSave(bool on) = 0;
};

} // namespace wensi
