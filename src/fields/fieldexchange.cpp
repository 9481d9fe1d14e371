/*
 * Turns a tree into lines of captions and lines into new items; depth and the other record values
 * do not survive the round trip.
 */
#include "fieldexchange.h"

#include "common/gbktext.h"

namespace wensi::fields {

Gbk exportCaptions(const TreeModel &tree)
{
    Gbk out;
    const QList<TreeRecord> records = tree.records();
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i > 0)
            out += "\r\n";
        out += records[i].caption;
    }
    return out;
}

int importLines(TreeModel &tree, const Gbk &text, ImportMode mode, int current)
{
    if (mode == ImportMode::None)
        return 0;
    // Flat mode ignores current, and child mode falls back to the root when current is no valid
    // item.
    const int parent = mode == ImportMode::Children && tree.isValidItem(current) ? current : -1;
    QList<TreeRecord> fields;
    for (const Gbk &line : text::split(text, "\r\n")) {
        TreeRecord r;
        r.caption = line;
        fields.append(r);
    }
    tree.appendRecords(parent, fields);
    return int(fields.size());
}

} // namespace wensi::fields
