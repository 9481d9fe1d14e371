/*
 * Keeps what one run reads, so that repeated picks from the same file or list need not load it
 * again. Every load goes through file(), which makes room with hold() before it stores the result;
 * list() builds on it and pick() draws a value from the list. When a bound is reached everything
 * is dropped at once and the generation goes up, which tells a ListHandle that its pointer is
 * stale.
 */
#include "runfiles.h"

#include "filecache.h"
#include "tagsources.h"

#include "common/random.h"

namespace wensi::templates {

namespace {

// What a run holds before it forgets and starts again: the bound of the
// shared cache, and as many lists as it holds files.
constexpr qint64 kMaxHeldBytes = 32 * 1024 * 1024;
constexpr size_t kMaxHeldLists = 65536;
constexpr qint64 kMaxIndexedValues = 4096;
// Places for values by key that a run makes at the most (32 bytes each).
constexpr qint64 kMaxIndexedSlots = 1 << 20;

} // namespace

RunFiles::RunFiles(const RunDir &runDir)
    : m_runDir(runDir)
{
}

RunFiles::~RunFiles() = default;

// Must run before the new entry is stored, or the clear would drop that entry too. With 30 MiB
// held, a file of 5 MiB empties the maps and leaves m_bytes at 5 MiB; a single file above the
// bound is still kept.
void RunFiles::hold(qint64 bytes)
{
    if (m_bytes + bytes > kMaxHeldBytes || m_heldLists >= kMaxHeldLists) {
        m_files.clear();
        m_lists.clear();
        m_bytes = 0;
        m_heldLists = 0;
        m_indexedSlots = 0;
        ++m_generation;
    }
    m_bytes += bytes;
}

std::shared_ptr<CachedFile> RunFiles::file(const Gbk &relative)
{
    const auto known = m_files.find(relative);
    if (known != m_files.end())
        return known->second;
    std::shared_ptr<CachedFile> found = currentFile(m_runDir.path(relative));
    // A file that was not found counts as 0 bytes and is stored as null, so it is not looked up
    // again until the next clear.
    hold(found ? found->size : 0);
    m_files.emplace(relative, found);
    return found;
}

std::optional<Gbk> RunFiles::read(const Gbk &relative)
{
    const std::shared_ptr<CachedFile> found = file(relative);
    if (!found)
        return std::nullopt;
    return found->content;
}

RunFiles::List &RunFiles::list(const Gbk &folder, const Gbk &tag)
{
    auto inFolder = m_lists.find(folder);
    if (inFolder != m_lists.end()) {
        const auto known = inFolder->second.find(tag);
        if (known != inFolder->second.end())
            return known->second;
    }
    List fresh;
    fresh.safe = isSafeName(tag);
    if (fresh.safe) {
        fresh.file = file(folder + tag + ".m");
        fresh.count = fresh.file ? cachedCount(*fresh.file, tag) : 0;
    }
    // file() may have forgotten every list: look the folder up again.
    ++m_heldLists;
    return m_lists[folder].insert_or_assign(tag, std::move(fresh)).first->second;
}

Gbk RunFiles::listPick(const Gbk &folder, const Gbk &tag)
{
    return pick(list(folder, tag), tag);
}

RunFiles::ListHandle RunFiles::handle(const Gbk &folder, const Gbk &tag)
{
    List &l = list(folder, tag);
    // list() may have forgotten what the run held on the way.
    return {folder, tag, &l, m_generation};
}

Gbk RunFiles::listPick(ListHandle &handle)
{
    if (!handle.list || handle.generation != m_generation)
        handle = this->handle(handle.folder, handle.tag);
    return pick(*handle.list, handle.tag);
}

// Makes the same draw as pick() and drops it, so the random numbers that follow are those a real
// pick would have left.
void RunFiles::skipPick(ListHandle &handle)
{
    if (!handle.list || handle.generation != m_generation)
        handle = this->handle(handle.folder, handle.tag);
    if (handle.list->safe)
        random(1, handle.list->count);
}

Gbk RunFiles::pick(List &l, const Gbk &tag)
{
    if (!l.safe)
        return {};
    // Drawn before the file is checked: a safe tag without a file uses up a draw as well.
    const qint64 k = random(1, l.count);
    if (!l.file)
        return {};
    if (l.values.empty()) {
        if (l.count > kMaxIndexedValues || m_indexedSlots + l.count + 1 > kMaxIndexedSlots)
            return cachedValue(*l.file, tag, k);
        // Slot 0 stays unused so that k indexes directly: 100 values take 101 slots.
        m_indexedSlots += l.count + 1;
        l.values.resize(size_t(l.count) + 1);
    }
    // An empty list has only slot 0, so its draw must not index values.
    if (k < 1 || k > l.count)
        return cachedValue(*l.file, tag, k);
    std::optional<Gbk> &value = l.values[size_t(k)];
    if (!value)
        value = cachedValue(*l.file, tag, k);
    return *value;
}

Gbk RunFiles::dataFilePick(const Gbk &tag)
{
    const auto path = dataFilePath(tag);
    if (!path)
        return {};
    const std::shared_ptr<CachedFile> found = file(*path);
    if (!found)
        return {};
    const QList<Gbk> &lines = cachedLines(*found);
    if (lines.isEmpty())
        return {};
    // The draw counts from 1, the lines from 0: a draw of 5 reads index 4.
    return lines.at(random(1, lines.size()) - 1);
}

QList<Gbk> RunFiles::listValues(const Gbk &folder, const Gbk &tag, qint64 maxValues)
{
    QList<Gbk> values;
    const List &l = list(folder, tag);
    if (!l.file)
        return values;
    const std::shared_ptr<CachedFile> held = l.file;
    const qint64 n = std::min(l.count, maxValues);
    for (qint64 k = 1; k <= n; ++k)
        values.append(listValue(held->content, tag, k));
    return values;
}

} // namespace wensi::templates
