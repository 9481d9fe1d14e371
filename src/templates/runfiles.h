#pragma once

#include "common/gbk.h"
#include "common/rundir.h"

#include <QList>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// The files one run reads: a generation run, a run of tag passes, a category
// expansion. Each list, data or block file is looked up on disk the first
// time the run asks for it, and that version serves the rest of the run: a
// run of thousands of draws looks each file up once, and sees one version of
// it. The draws are those of listPick and dataFilePick (tagsources.h), one
// random number for one draw, so a seeded run gives the same text either
// way.
namespace wensi::templates {

struct CachedFile;

class RunFiles
{
public:
    explicit RunFiles(const RunDir &runDir);
    ~RunFiles();
    RunFiles(const RunFiles &) = delete;
    RunFiles &operator=(const RunFiles &) = delete;

    const RunDir &runDir() const { return m_runDir; }

    // The content of a file below the run directory (relative, as for
    // RunDir::path); nothing when it cannot be read.
    std::optional<Gbk> read(const Gbk &relative);

    // listPick and dataFilePick of tagsources.h.
    Gbk listPick(const Gbk &folder, const Gbk &tag);
    Gbk dataFilePick(const Gbk &tag);
    // Every value of a list, at most maxValues of them.
    QList<Gbk> listValues(const Gbk &folder, const Gbk &tag, qint64 maxValues);

    struct List;
    // A list looked up by name once for many picks (a variable step draws
    // 25 times for every tag from lists whose names it would otherwise put
    // together and look up each time). It holds while the run holds what it
    // has read; past the run's bound it is looked up again.
    struct ListHandle
    {
        Gbk folder;
        Gbk tag;
        List *list = nullptr;
        quint64 generation = 0;
    };
    ListHandle handle(const Gbk &folder, const Gbk &tag);
    // listPick(folder, tag) of the handle's list: the same draw.
    Gbk listPick(ListHandle &handle);
    // The draw of listPick(handle) for a value nobody reads: the random
    // number is taken all the same, so that the draws after it stay as they
    // were.
    void skipPick(ListHandle &handle);

    // A list of a folder: its file as the run first saw it, and its count.
    struct List
    {
        std::shared_ptr<CachedFile> file; // null: missing or unreadable
        qint64 count = 0;
        bool safe = false; // the tag may name a file
        // The values drawn so far by key, for a list of up to
        // kMaxIndexedValues values; a longer one asks its file.
        std::vector<std::optional<Gbk>> values;
    };

private:
    List &list(const Gbk &folder, const Gbk &tag);
    Gbk pick(List &l, const Gbk &tag);
    std::shared_ptr<CachedFile> file(const Gbk &relative);
    void hold(qint64 bytes);

    const RunDir m_runDir;
    std::unordered_map<Gbk, std::shared_ptr<CachedFile>> m_files; // by relative path
    std::unordered_map<Gbk, std::unordered_map<Gbk, List>> m_lists; // folder -> tag -> list
    // Bytes held: past the bound of the shared cache the run forgets what it
    // holds and looks its files up again, rather than growing without end.
    qint64 m_bytes = 0;
    size_t m_heldLists = 0;
    qint64 m_indexedSlots = 0;
    // Counts the times the run forgot what it held: handles of an older
    // generation point at lists that are gone.
    quint64 m_generation = 1;
};

} // namespace wensi::templates
