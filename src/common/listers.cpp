#include "listers.h"

#include "events.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

namespace wensi::listers {

namespace {

// Qt reads file names as UTF-8 and passes over an entry whose name is not
// (GBK bytes, as archives made on Windows unpack), and no QString path can
// reach such a file. Each one is renamed to the UTF-8 spelling of its GBK
// name: the name the program lists, shows and opens it by from then on. An
// entry whose UTF-8 spelling is taken already is left alone (the one with
// the UTF-8 name is the one listed), and so is one the folder does not let
// us rename.
void adoptGbkNames(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    DIR *dir = ::opendir(native.constData());
    if (!dir)
        return;
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (!name.isValidUtf8())
            names.append(name.toByteArray());
    }
    ::closedir(dir);
    for (const QByteArray &name : names) {
        const QByteArray from = native + '/' + name;
        const QByteArray to = native + '/' + QFile::encodeName(decode(name));
        struct stat taken;
        if (::lstat(to.constData(), &taken) == 0)
            continue;
        ::rename(from.constData(), to.constData());
    }
}

} // namespace

QList<Gbk> files(const QString &folder, const Gbk &extension)
{
    // A large folder can take a moment and the lister is mostly called from
    // a click: let the window repaint first.
    letPendingEventsRun();
    adoptGbkNames(folder);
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
    adoptGbkNames(folder);
    QList<Gbk> names;
    QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &entry : entries)
        names.append(encode(entry));
    return names;
}

} // namespace wensi::listers
