/*
 * Stores snapshots as one text file each, tied together by an index that is read and rewritten
 * whole. Each call of the store starts from the index on disk and keeps no list in memory, so
 * separate SnapshotStore objects see each other's finished changes. Taking a snapshot writes the
 * text before the index, and removing one does the reverse, so a failure between the two steps
 * leaves at worst a text without an entry. indexContent and parseIndex must agree on keys and time
 * format.
 */
#include "snapshots.h"

#include "common/files.h"
#include "common/gbktext.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace wensi::revisions {

namespace {

const Gbk kFolder = QByteArrayLiteral("\\db\\kuaizhao\\");
const Gbk kIndex = QByteArrayLiteral("\\db\\kuaizhao\\suoyin.ini");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A value stays on its line: line ends inside a name become spaces.
Gbk oneLine(Gbk value)
{
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    return value;
}

// Ids become file names, so digits and hyphens alone are let through: no separator or dot can lead
// out of the folder. The usual id, such as "20261214-211405-123", has 19 characters, well within
// the limit of 40.
bool isId(const Gbk &id)
{
    if (id.isEmpty() || id.size() > 40)
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

} // namespace

Gbk indexContent(const QList<Snapshot> &snapshots)
{
    Gbk content;
    for (const Snapshot &s : snapshots) {
        content += '[' + s.id + "]\r\n";
        content += "name=" + oneLine(encode(s.name)) + "\r\n";
        content += "time=" + s.time.toString(kTimeFormat).toLatin1() + "\r\n";
        content += "chapter=" + oneLine(s.chapter) + "\r\n";
        content += "characters=" + QByteArray::number(s.characters) + "\r\n\r\n";
    }
    return content;
}

QList<Snapshot> parseIndex(const Gbk &content)
{
    // The keys are ASCII and come first on their line, so the first "="
    // ends the key even when a GBK value holds a trail byte 0x3D; a section
    // line is an id, ASCII as well.
    QList<Snapshot> snapshots;
    Snapshot current;
    bool inSection = false;
    // Closes the section being read, at the next section line and once more after the last line. A
    // section without a readable time is dropped, since the lists are ordered by time.
    const auto finish = [&] {
        if (inSection && current.time.isValid())
            snapshots.append(current);
        inSection = false;
    };
    for (Gbk line : content.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith('[') && line.endsWith(']')) {
            // Done before the new id is checked: a section with a bad id still ends the one before
            // it, and its own lines are then skipped instead of overwriting that one's values.
            finish();
            const Gbk id = line.mid(1, line.size() - 2);
            if (isId(id)) {
                // A fresh value, so that a key missing here does not keep the previous section's.
                current = Snapshot{id, {}, {}, {}, 0};
                inSection = true;
            }
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inSection || eq < 0)
            continue;
        const Gbk key = line.left(eq);
        const Gbk value = line.mid(eq + 1);
        if (key == "name")
            current.name = decode(value);
        else if (key == "time")
            current.time = QDateTime::fromString(QString::fromLatin1(value), kTimeFormat);
        else if (key == "chapter")
            current.chapter = value;
        else if (key == "characters")
            current.characters = value.toLongLong();
    }
    finish();
    return snapshots;
}

SnapshotStore::SnapshotStore(RunDir runDir)
    : m_runDir(std::move(runDir))
{
}

QString SnapshotStore::folder() const
{
    return m_runDir.path(kFolder);
}

QString SnapshotStore::textPath(const Gbk &id) const
{
    return folder() + QString::fromLatin1(id) + QStringLiteral(".txt");
}

QList<Snapshot> SnapshotStore::all() const
{
    return parseIndex(readFile(m_runDir.path(kIndex)).value_or(Gbk()));
}

QList<Snapshot> SnapshotStore::of(const Gbk &chapter) const
{
    QList<Snapshot> found;
    for (const Snapshot &s : all()) {
        if (s.chapter == chapter)
            found.append(s);
    }
    // Within a second the ids, which hold the milliseconds, keep the order.
    std::stable_sort(found.begin(), found.end(), [](const Snapshot &a, const Snapshot &b) {
        return a.time != b.time ? a.time > b.time : a.id > b.id;
    });
    return found;
}

std::optional<Snapshot> SnapshotStore::take(const Gbk &chapter, const QString &name, const Gbk &text, const QDateTime &now)
{
    if (!QDir().mkpath(folder()))
        return std::nullopt;
    QList<Snapshot> snapshots = all();
    Snapshot snapshot;
    // The index holds whole seconds. Cutting the milliseconds here makes the returned snapshot
    // equal to the one read back later.
    snapshot.time = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    snapshot.name = name;
    snapshot.chapter = chapter;
    snapshot.characters = text::characterCount(text);
    // Keeps the milliseconds that the time above loses. When the stem is taken, the loop below
    // tries it with "-2", then "-3", until neither a file nor an index entry has that id.
    const Gbk stem = now.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")).toLatin1();
    snapshot.id = stem;
    // Two snapshots within a millisecond, or an index that lost a file.
    for (int n = 2; QFile::exists(textPath(snapshot.id))
                    || std::any_of(snapshots.cbegin(), snapshots.cend(), [&](const Snapshot &s) { return s.id == snapshot.id; });
         ++n)
        snapshot.id = stem + '-' + QByteArray::number(n);
    // The text first: an index entry never points at a file not written.
    if (!writeFileAtomically(textPath(snapshot.id), text))
        return std::nullopt;
    snapshots.append(snapshot);
    if (!writeIndex(snapshots)) {
        // Without its index entry the text could not be found through the store, so it is taken
        // away again.
        QFile::remove(textPath(snapshot.id));
        return std::nullopt;
    }
    return snapshot;
}

std::optional<Gbk> SnapshotStore::text(const Gbk &id) const
{
    // Checked before the id is made part of a path.
    if (!isId(id))
        return std::nullopt;
    return readFile(textPath(id));
}

bool SnapshotStore::remove(const Gbk &id)
{
    QList<Snapshot> snapshots = all();
    const qsizetype before = snapshots.size();
    snapshots.removeIf([&id](const Snapshot &s) { return s.id == id; });
    // An unchanged size means no entry had this id. In that case, or when the index cannot be
    // written, the text file is left alone.
    if (snapshots.size() == before || !writeIndex(snapshots))
        return false;
    // A file left behind by a failed removal is only untidy.
    QFile::remove(textPath(id));
    return true;
}

bool SnapshotStore::follow(const Gbk &from, const Gbk &to)
{
    QList<Snapshot> snapshots = all();
    bool moved = false;
    for (Snapshot &s : snapshots) {
        if (s.chapter == from) {
            s.chapter = to;
            moved = true;
        }
    }
    // A chapter without snapshots is a success and leaves the index unwritten.
    return !moved || writeIndex(snapshots);
}

bool SnapshotStore::writeIndex(const QList<Snapshot> &snapshots) const
{
    return writeFileAtomically(m_runDir.path(kIndex), indexContent(snapshots));
}

} // namespace wensi::revisions
