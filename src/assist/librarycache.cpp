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
    // A folder made later is watched from the change that made it; a file
    // replaced by a rename loses its watch and is watched again.
    QStringList paths;
    for (const QString &path : {m_runDir.root(), m_runDir.path("\\db"), m_runDir.path(libraryFolder(Library::Monitor)),
                                m_runDir.path(libraryFolder(Library::Idiom)), m_runDir.path(encode(QStringLiteral("\\配置.ini")))})
        paths.append(QDir::cleanPath(path));
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    paths.removeIf([&](const QString &path) { return watched.contains(path) || !QFileInfo::exists(path); });
    if (!paths.isEmpty())
        m_watcher.addPaths(paths);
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
