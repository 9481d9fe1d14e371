#include "verbs.h"

#include "common/files.h"
#include "fields/fieldexchange.h"
#include "fields/treecontent.h"
#include "fields/treemodel.h"

namespace wensi::cli {

namespace {

std::optional<QByteArray> readOrComplain(Context &c, const QString &path)
{
    auto content = readFile(path);
    if (!content)
        c.err << "wensibao-cli: cannot read " << path << '\n';
    return content;
}

// The captions in pre-order, one per "\r\n"-ended line, in GBK: the text the
// import box shows after "导出字段".
int treeExport(Context &c)
{
    if (c.args.size() != 1)
        return BadUsage;
    const auto content = readOrComplain(c, c.args[0]);
    if (!content)
        return Failed;
    fields::TreeModel tree;
    tree.setRecords(fields::readTreeContent(*content));
    Gbk lines = fields::exportCaptions(tree);
    if (!lines.isEmpty())
        lines += "\r\n";
    c.writeBytes(lines);
    return Done;
}

// Every record as stored: depth, caption, image, selected image, value and
// flags, tab-separated, in UTF-8.
int treeDump(Context &c)
{
    if (c.args.size() != 1)
        return BadUsage;
    const auto content = readOrComplain(c, c.args[0]);
    if (!content)
        return Failed;
    for (const fields::TreeRecord &r : fields::readStoredRecords(*content)) {
        const quint32 flags = (r.bold ? 1u : 0u) | (r.expanded ? 2u : 0u) | (quint32(r.check) << 28);
        c.out << r.depth << '\t' << decode(r.caption) << '\t' << r.image << '\t' << r.selectedImage << '\t'
              << r.value << '\t' << QStringLiteral("0x%1").arg(flags, 8, 16, QLatin1Char('0')) << '\n';
    }
    return Done;
}

// One root field per line of a GBK text file.
int treeImport(Context &c)
{
    if (c.args.size() != 2)
        return BadUsage;
    const auto content = readOrComplain(c, c.args[0]);
    if (!content)
        return Failed;
    fields::TreeModel tree;
    fields::importLines(tree, *content, fields::ImportMode::Flat);
    if (!writeFileAtomically(c.args[1], fields::writeTreeContent(tree.records()))) {
        c.err << "wensibao-cli: cannot write " << c.args[1] << '\n';
        return Failed;
    }
    return Done;
}

const Verb kVerbs[] = {
    {"tree export", "FILE.z", "print the captions of a field group, one per line (GBK)", treeExport},
    {"tree dump", "FILE.z", "print every record: depth, caption, image, selected image, value, flags", treeDump},
    {"tree import", "LINES.txt OUT.z", "write a flat field group from the lines of a GBK text", treeImport},
};

} // namespace

std::span<const Verb> fieldsVerbs()
{
    return kVerbs;
}

} // namespace wensi::cli
