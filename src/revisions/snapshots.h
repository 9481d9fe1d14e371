#pragma once

#include "common/gbk.h"
#include "common/rundir.h"

#include <QDateTime>
#include <QList>

#include <optional>

// Named snapshots of chapters, kept below the run directory in "\db\kuaizhao\":
// each snapshot's text as a plain GBK file "<id>.txt" and one index
// "suoyin.ini" with a section per snapshot (docs/formats.md). Every file is
// written atomically; the backup rotation never touches this folder.
namespace wensi::revisions {

struct Snapshot
{
    Gbk id;            // the file name without ".txt": the time taken, "20261214-211405-123"
    QString name;      // the author's name for it
    QDateTime time;    // when it was taken (local time, to the second)
    Gbk chapter;       // the chapter's full path, as GBK text
    qsizetype characters = 0; // the writing count of the text
};

class SnapshotStore
{
public:
    explicit SnapshotStore(RunDir runDir);

    // Keeps text as a snapshot of chapter; nothing when it cannot be written
    // (then nothing is left behind either).
    std::optional<Snapshot> take(const Gbk &chapter, const QString &name, const Gbk &text,
                                 const QDateTime &now = QDateTime::currentDateTime());

    // The snapshots of one chapter, newest first.
    QList<Snapshot> of(const Gbk &chapter) const;
    // Every snapshot in the index, oldest first.
    QList<Snapshot> all() const;

    // The text of a snapshot; nothing when its file is gone.
    std::optional<Gbk> text(const Gbk &id) const;
    // Takes the snapshot out of the index, then deletes its file.
    bool remove(const Gbk &id);
    // The chapter was renamed: its snapshots go with it.
    bool follow(const Gbk &from, const Gbk &to);

    QString folder() const;

private:
    bool writeIndex(const QList<Snapshot> &snapshots) const;
    QString textPath(const Gbk &id) const;

    RunDir m_runDir;
};

// The index as it is written and read back.
Gbk indexContent(const QList<Snapshot> &snapshots);
QList<Snapshot> parseIndex(const Gbk &content);

} // namespace wensi::revisions
