#include "listers.h"

#include "events.h"

#include <QDir>

namespace wensi::listers {

QList<Gbk> files(const QString &folder, const Gbk &extension)
{
    // A large folder can take a moment and the lister is mostly called from
    // a click: let the window repaint first.
    letPendingEventsRun();
    QList<Gbk> names;
    const QString suffix = u'.' + decode(extension);
    QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        if (!entry.endsWith(suffix, Qt::CaseSensitive) || entry.size() < suffix.size())
            continue;
        names.append(encode(entry.chopped(suffix.size())));
    }
    return names;
}

QList<Gbk> folders(const QString &folder)
{
    QList<Gbk> names;
    QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &entry : entries)
        names.append(encode(entry));
    return names;
}

} // namespace wensi::listers
