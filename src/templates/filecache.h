#pragma once

#include "common/gbk.h"

#include <QHash>
#include <QList>
#include <QPair>

#include <memory>
#include <optional>

// The list, data and block files as last read, shared by every run: a file
// is read again only when its modification time or size has changed since.
namespace wensi::templates {

// A file as last read, with the lookups already made in it, so that a run
// picking thousands of times from a few lists parses each once.
struct CachedFile
{
    qint64 mtimeNs = 0;
    qint64 size = 0;
    Gbk content;
    QHash<Gbk, qint64> counts;
    QHash<QPair<Gbk, qint64>, Gbk> values;
    std::optional<QList<Gbk>> lines; // of a data file
};

// The file at a path below the run directory as it is on disk now (one
// stat when the cached copy is current, otherwise one read), or nullptr
// when it cannot be read. A file whose name is GBK bytes on disk is read
// under that name.
std::shared_ptr<CachedFile> currentFile(const QString &path);

// Key "s" of the list section tag in file, and value k of it, each found once.
qint64 cachedCount(CachedFile &file, const Gbk &tag);
Gbk cachedValue(CachedFile &file, const Gbk &tag, qint64 k);
// The lines of a data file, cut once.
const QList<Gbk> &cachedLines(CachedFile &file);

} // namespace wensi::templates
