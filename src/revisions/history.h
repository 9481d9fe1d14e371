#pragma once

#include "snapshots.h"

#include "common/gbk.h"
#include "common/rundir.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The versions of a chapter the author can go back to: its named snapshots
// and the rotating backups, newest first, each with the time it was made.
namespace wensi::revisions {

struct Entry
{
    enum Kind { SnapshotEntry, BackupEntry };
    Kind kind = SnapshotEntry;
    QDateTime time;
    // The snapshot's name, or the backup's "folder-number" ("3-120").
    QString label;
    qsizetype characters = 0;
    Gbk snapshotId;      // for a snapshot
    int backupFolder = -1; // for a backup
    Gbk backupName;      // for a backup: the file name without ".txt"
};

// The backups of all ten folders, by the time of their files, newest first.
// A run writes a backup for every change of the text, so of the backups
// made within one minute only the latest is listed, and at most limit
// entries are. Each file is read for its writing count.
QList<Entry> backupEntries(const RunDir &runDir, int limit = 200);

// The snapshots of chapter and the backups, newest first.
QList<Entry> history(const RunDir &runDir, const Gbk &chapter, int backupLimit = 200);

// The text of an entry as the editor would hold it: decoded, its line ends
// as paragraph ends ("\n"); empty when its file is gone.
QString versionText(const RunDir &runDir, const Entry &entry);

// A time as the list shows it: "今天 21:14", "昨天 09:02", otherwise
// "2026-12-01 09:02".
QString timeLabel(const QDateTime &time, const QDateTime &now = QDateTime::currentDateTime());

} // namespace wensi::revisions
