#include "librarycache.h"

#include "scrambler.h"

#include <QDir>
#include <QFileInfo>

namespace wensi::assist {

namespace {

int slot(Library library)
{
    return library == Library::Monitor ? 0 : 1;
}

} // namespace

LibraryCache::LibraryCache(RunDir runDir, QObject *parent)
    : QObject(parent)
    , m_runDir(std::move(runDir))
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &LibraryCache::forget);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &LibraryCache::forget);
    watch();
}

void LibraryCache::watch()
{
    // Each library folder and the configuration file where it is; where it
    // is not (yet), the folder it will appear in. A file replaced by a
    // rename loses its watch and is watched again here. Nothing else is
    // watched: the daily figures beside the libraries in "\db\" change
    // while the author types.
    const QString root = QDir::cleanPath(m_runDir.root());
    const QString db = QDir::cleanPath(m_runDir.path("\\db"));
    const auto whereItIs = [](const QString &path, const QString &parent) {
        return QFileInfo::exists(path) ? path : QFileInfo::exists(parent) ? parent : QString();
    };
    QStringList wanted;
    for (const Library library : {Library::Monitor, Library::Idiom}) {
        const QString folder = QDir::cleanPath(m_runDir.path(libraryFolder(library)));
        wanted.append(QFileInfo::exists(db) ? whereItIs(folder, db) : whereItIs(db, root));
    }
    wanted.append(whereItIs(QDir::cleanPath(m_runDir.path(encode(QStringLiteral("\\配置.ini")))), root));
    wanted.removeAll(QString());
    wanted.removeDuplicates();
    QStringList unwanted = m_watcher.files() + m_watcher.directories();
    unwanted.removeIf([&](const QString &path) { return wanted.contains(path); });
    if (!unwanted.isEmpty())
        m_watcher.removePaths(unwanted);
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    wanted.removeIf([&](const QString &path) { return watched.contains(path); });
    if (!wanted.isEmpty())
        m_watcher.addPaths(wanted);
}

Gbk LibraryCache::lookUp(Library library, const Gbk &key)
{
    QHash<Gbk, Gbk> &texts = m_texts[slot(library)];
    if (const auto found = texts.constFind(key); found != texts.cend())
        return found.value();
    if (!m_scrambleKey)
        m_scrambleKey = scrambleKey(m_runDir, ScrambleKey::Library);
    const std::optional<Gbk> file = libraryFile(library, key);
    const Gbk text = file ? readLibraryFile(m_runDir.path(*file), *m_scrambleKey) : Gbk();
    if (texts.size() >= kMostKeys)
        texts.clear();
    texts.insert(key, text);
    return text;
}

SaveOutcome LibraryCache::save(Library library, const Gbk &key, const Gbk &text)
{
    const SaveOutcome outcome = assist::save(m_runDir, library, key, text);
    forget();
    return outcome;
}

void LibraryCache::forget()
{
    m_scrambleKey.reset();
    for (QHash<Gbk, Gbk> &texts : m_texts)
        texts.clear();
    watch();
}

} // namespace wensi::assist
