#include "treecontent.h"

#include <QtEndian>

#include <optional>

namespace wensi::fields {

namespace {

void appendLe(Gbk &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

qint32 readLe(const char *at)
{
    return qint32(qFromLittleEndian<quint32>(at));
}

quint32 flagsOf(const TreeRecord &r)
{
    return (r.bold ? 1u : 0u) | (r.expanded ? 2u : 0u) | (quint32(r.check & 0x0F) << 28);
}

// The record that starts at pos, or nothing when the data ends inside it.
std::optional<TreeRecord> decodeAt(const Gbk &bytes, qsizetype pos, qsizetype &next)
{
    const qsizetype nul = bytes.indexOf('\0', pos);
    if (nul < 0 || bytes.size() - (nul + 1) < 20)
        return std::nullopt;
    const char *numbers = bytes.constData() + nul + 1;
    TreeRecord r;
    r.caption = bytes.mid(pos, nul - pos);
    r.image = readLe(numbers);
    r.selectedImage = readLe(numbers + 4);
    r.value = readLe(numbers + 8);
    const quint32 flags = quint32(readLe(numbers + 12));
    r.bold = flags & 1u;
    r.expanded = flags & 2u;
    r.check = quint8(flags >> 28);
    r.depth = readLe(numbers + 16);
    next = nul + 1 + 20;
    return r;
}

} // namespace

Gbk storedCaption(const Gbk &caption)
{
    qsizetype end = caption.indexOf('\0');
    if (end < 0)
        end = caption.size();
    if (end <= kMaxCaptionBytes)
        return caption.left(end);
    qsizetype cut = 0;
    while (cut < kMaxCaptionBytes) {
        const qsizetype unit = unitLength(caption.constData(), end, cut);
        if (cut + unit > kMaxCaptionBytes)
            break;
        cut += unit;
    }
    return caption.left(cut);
}

Gbk writeTreeContent(const QList<TreeRecord> &records)
{
    Gbk out;
    out.reserve(records.size() * (kRecordOverhead + 16));
    for (const TreeRecord &r : records) {
        out += storedCaption(r.caption);
        out += '\0';
        appendLe(out, quint32(r.image));
        appendLe(out, quint32(r.selectedImage));
        appendLe(out, quint32(r.value));
        appendLe(out, flagsOf(r));
        appendLe(out, quint32(r.depth));
    }
    return out;
}

QList<TreeRecord> readTreeContent(const Gbk &bytes)
{
    // The level procedure, kept as an explicit stack so that a deep file
    // cannot exhaust the call stack: each open level knows the depth value
    // its items carry (unset until its first item) and its last item.
    struct Level
    {
        std::optional<qint32> depth;
    };
    QList<TreeRecord> records;
    // Captions are short: reserving for one of a few characters saves the
    // list most of its growing.
    records.reserve(bytes.size() / (kRecordOverhead + 8) + 1);
    QList<Level> levels{Level{}};
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype next = pos;
        std::optional<TreeRecord> r = decodeAt(bytes, pos, next);
        if (!r)
            break;
        Level &level = levels.last();
        if (!level.depth || *level.depth == r->depth) {
            level.depth = r->depth;
            r->depth = qint32(levels.size());
            records.append(std::move(*r));
            pos = next;
        } else if (r->depth < *level.depth) {
            // The record belongs to an outer level. At the root there is
            // none: a record shallower than the first one opens the root
            // level afresh instead of ending the reading there.
            if (levels.size() > 1)
                levels.removeLast();
            else
                level.depth.reset();
        } else {
            levels.append(Level{});
        }
    }
    return records;
}

QList<TreeRecord> readStoredRecords(const Gbk &bytes)
{
    QList<TreeRecord> records;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        std::optional<TreeRecord> r = decodeAt(bytes, pos, pos);
        if (!r)
            break;
        records.append(std::move(*r));
    }
    return records;
}

QList<int> parentIndices(const QList<TreeRecord> &records)
{
    QList<int> parents;
    parents.reserve(records.size());
    QList<int> open; // the last item of each depth on the current path
    for (int i = 0; i < records.size(); ++i) {
        const int depth = qMax(1, records[i].depth);
        if (open.size() >= depth)
            open.resize(depth - 1);
        parents.append(open.isEmpty() ? -1 : open.last());
        open.append(i);
    }
    return parents;
}

} // namespace wensi::fields
