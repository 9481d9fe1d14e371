/*
 * Merges a chapter's snapshots and the rotating backups into one list, newest first, and turns a
 * chosen entry back into editor text. An entry holds no text, just what is needed to find its file
 * again: a snapshot id, or a backup's folder and name. versionText reads that file anew, so an
 * entry may outlive its file. Failed reads become empty bytes, not errors.
 */
#include "history.h"

#include "common/files.h"
#include "common/gbktext.h"
#include "common/lineends.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace wensi::revisions {

QList<Entry> backupEntries(const RunDir &runDir, int limit)
{
    struct Found
    {
        QDateTime time;
        int folder;
        QString path;
        Gbk name;
    };
    QList<Found> found;
    for (int folder = 0; folder < 10; ++folder) {
        const QDir dir(runDir.path("\\db\\bei\\" + QByteArray::number(folder) + '\\'));
        const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files);
        for (const QFileInfo &file : files)
            found.append({file.lastModified(), folder, file.filePath(), encode(file.completeBaseName())});
    }
    // The thinning below relies on this order: it keeps the first file it meets of each minute and
    // stops at limit, so the newest must lead.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.time > b.time; });

    QList<Entry> entries;
    QDateTime lastMinute;
    for (const Found &f : std::as_const(found)) {
        if (entries.size() >= limit)
            break;
        // Seconds are dropped: files of 21:14:50 and 21:14:05 both give 21:14, and the second one
        // met, the older, is skipped. Looking at the previous minute alone is enough because equal
        // minutes are neighbours after the sort.
        const QDateTime minute(f.time.date(), QTime(f.time.time().hour(), f.time.time().minute()));
        if (minute == lastMinute)
            continue;
        lastMinute = minute;
        Entry entry;
        entry.kind = Entry::BackupEntry;
        entry.time = f.time;
        entry.label = QString::number(f.folder) + u'-' + decode(f.name);
        entry.characters = text::characterCount(readFile(f.path).value_or(Gbk()));
        entry.backupFolder = f.folder;
        entry.backupName = f.name;
        entries.append(entry);
    }
    return entries;
}

QList<Entry> history(const RunDir &runDir, const Gbk &chapter, int backupLimit)
{
    QList<Entry> entries;
    for (const Snapshot &s : SnapshotStore(runDir).of(chapter)) {
        Entry entry;
        entry.kind = Entry::SnapshotEntry;
        entry.time = s.time;
        entry.label = s.name;
        entry.characters = s.characters;
        entry.snapshotId = s.id;
        entries.append(entry);
    }
    entries.append(backupEntries(runDir, backupLimit));
    // A snapshot and a backup of the same second: the snapshot first.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // Snapshot times are kept to the second while file times can hold milliseconds. Without
        // the cut a backup at 14:05.400 would sort above a snapshot of 14:05.
        const QDateTime ta(a.time.date(), QTime(a.time.time().hour(), a.time.time().minute(), a.time.time().second()));
        const QDateTime tb(b.time.date(), QTime(b.time.time().hour(), b.time.time().minute(), b.time.time().second()));
        return ta > tb;
    });
    return entries;
}

QString versionText(const RunDir &runDir, const Entry &entry)
{
    Gbk bytes;
    if (entry.kind == Entry::SnapshotEntry) {
        bytes = SnapshotStore(runDir).text(entry.snapshotId).value_or(Gbk());
    } else {
        const Gbk path = "\\db\\bei\\" + QByteArray::number(entry.backupFolder) + '\\' + entry.backupName + ".txt";
        bytes = readFile(runDir.path(path)).value_or(Gbk());
    }
    return lineends::toEditor(bytes, lineends::detect(bytes));
}

QString timeLabel(const QDateTime &time, const QDateTime &now)
{
    const QString clock = time.toString(QStringLiteral("HH:mm"));
    // Calendar days, not spans of 24 hours: 23:59 seen at 00:01 is already yesterday. A date after
    // now gives a negative count and falls through to the full form.
    const qint64 days = time.date().daysTo(now.date());
    if (days == 0)
        return QStringLiteral("今天 ") + clock;
    if (days == 1)
        return QStringLiteral("昨天 ") + clock;
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace wensi::revisions
