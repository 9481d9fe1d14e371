#include "listers.h"

#include "events.h"

#include <algorithm>

namespace wensi::listers {

namespace {

// GBK names in file-name order, as QDir sorts by name: the names as read,
// with the suffix, compared by code unit. A name that is GBK bytes on disk
// is left out where its UTF-8 spelling is listed too.
QList<Gbk> byName(const QList<native::NativeName> &entries, const QString &suffix)
{
    struct Entry
    {
        QString sortKey;
        Gbk name;
        bool utf8;
    };
    QList<Entry> sorted;
    sorted.reserve(entries.size());
    for (const native::NativeName &entry : entries) {
        const Gbk name = entry.gbk();
        sorted.append({decode(name) + suffix, name, entry.isUtf8()});
    }
    std::sort(sorted.begin(), sorted.end(), [](const Entry &a, const Entry &b) {
        const int order = a.sortKey.compare(b.sortKey);
        return order != 0 ? order < 0 : a.utf8 > b.utf8;
    });
    QList<Gbk> names;
    names.reserve(sorted.size());
    for (const Entry &entry : std::as_const(sorted)) {
        if (!names.isEmpty() && names.constLast() == entry.name)
            continue;
        names.append(entry.name);
    }
    return names;
}

} // namespace

QList<Gbk> files(const QString &folder, const Gbk &extension)
{
    return byName(nativeFiles(folder, extension), u'.' + decode(extension));
}

QList<Gbk> folders(const QString &folder)
{
    return byName(native::entries(folder, native::EntryKind::Folders), QString());
}

QList<native::NativeName> nativeFiles(const QString &folder, const Gbk &extension)
{
    // A large folder can take a moment and the lister is mostly called from
    // a click: let the window repaint first.
    letPendingEventsRun();
    return native::entries(folder, native::EntryKind::Files, '.' + native::pathBytes(decode(extension)));
}

} // namespace wensi::listers
