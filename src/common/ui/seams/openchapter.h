#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace wensi {

// Which chapter the editor holds, offered by the document: the file a save
// would write (the activated work's folder plus the chapter name in works
// mode, the document path in file mode), and the chapter taking a new name
// through the program (Save As).
class OpenChapter
{
public:
    virtual ~OpenChapter() = default;

    virtual QString chapterPath() const = 0;
    // Calls renamed(from, to) after the chapter was written under a new
    // path, until context is destroyed.
    virtual void watchRenames(QObject *context, std::function<void(const QString &from, const QString &to)> renamed) = 0;
};

} // namespace wensi
