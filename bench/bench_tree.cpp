// A field group of 100,000 fields nested three deep: loaded from its bytes
// through the tree model into the field tree and saved again, beside the
// floor of inserting the same captions into a bare QTreeWidget; the tree
// content alone, read and written, beside its 30 ms budget; and a broken
// group of 40,000 items each inside the one before, every one flagged
// expanded, beside the same items side by side.

#include "benchutil.h"

#include "fields/treecontent.h"
#include "fields/treemodel.h"
#include "fields/ui/fieldtree.h"

#include <QApplication>
#include <QTreeWidget>

using namespace wensi;
using namespace wensi::fields;

namespace {

// 100 groups of 100 sub-groups of 9 fields (plus the groups themselves):
// 100 + 10,000 + 90,000 = 100,100 items; every tenth group expanded.
QList<TreeRecord> nestedGroup()
{
    QList<TreeRecord> records;
    records.reserve(100100);
    const Gbk field = encode(QStringLiteral("他大步流星地走了过去，头也不回。"));
    for (int g = 0; g < 100; ++g) {
        TreeRecord group;
        group.caption = encode(QStringLiteral("分组")) + Gbk::number(g);
        group.bold = true;
        group.expanded = g % 10 == 0;
        group.image = 2;
        group.selectedImage = 3;
        records.append(group);
        for (int s = 0; s < 100; ++s) {
            TreeRecord sub;
            sub.caption = encode(QStringLiteral("小组")) + Gbk::number(s);
            sub.depth = 2;
            records.append(sub);
            for (int f = 0; f < 9; ++f) {
                TreeRecord leaf;
                leaf.caption = field + Gbk::number(f);
                leaf.depth = 3;
                leaf.value = f;
                records.append(leaf);
            }
        }
    }
    return records;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<TreeRecord> records = nestedGroup();
    const Gbk bytes = writeTreeContent(records);
    std::printf("group: %lld items, %lld bytes\n", qlonglong(records.size()), qlonglong(bytes.size()));

    TreeModel model;
    FieldTree tree;
    tree.setTreeModel(&model);
    tree.resize(250, 600);
    tree.show();
    Gbk saved;
    const bench::Runs ours = bench::timeRuns(5, [&] {
        model.setRecords(readTreeContent(bytes));
        tree.grab(); // lays the view out and paints it once
        saved = writeTreeContent(model.records());
    });
    if (saved != bytes)
        std::printf("saved bytes differ from the loaded ones!\n");

    QTreeWidget bare;
    bare.setHeaderHidden(true);
    bare.resize(250, 600);
    bare.show();
    const bench::Runs floor = bench::timeRuns(5, [&] {
        bare.clear();
        QList<QTreeWidgetItem *> roots;
        QList<QTreeWidgetItem *> path;
        for (const TreeRecord &r : records) {
            path.resize(r.depth - 1);
            auto *item = path.isEmpty() ? new QTreeWidgetItem : new QTreeWidgetItem(path.last());
            item->setText(0, decode(r.caption));
            if (path.isEmpty())
                roots.append(item);
            path.append(item);
        }
        bare.addTopLevelItems(roots);
        for (QTreeWidgetItem *root : std::as_const(roots))
            if (root->childCount() && (bare.indexOfTopLevelItem(root) % 10 == 0))
                root->setExpanded(true);
        bare.grab();
    });

    QList<TreeRecord> read;
    const double readOnly = bench::bestOf(5, [&] { read = readTreeContent(bytes); });
    const double writeOnly = bench::bestOf(5, [&] { saved = writeTreeContent(read); });
    std::printf("read %.2f ms, write %.2f ms\n", readOnly, writeOnly);
    const double content = bench::bestOf(5, [&] {
        const QList<TreeRecord> read = readTreeContent(bytes);
        const Gbk written = writeTreeContent(read);
        if (written.size() != bytes.size())
            std::printf("round trip lost bytes!\n");
    });


    // The deep group: the view opens it down to its bound only.
    QList<TreeRecord> deep;
    QList<TreeRecord> flat;
    for (int d = 1; d <= 40000; ++d) {
        TreeRecord r;
        r.caption = encode(QStringLiteral("层")) + Gbk::number(d);
        r.expanded = true;
        r.depth = d;
        deep.append(r);
        r.depth = 1;
        flat.append(r);
    }
    const Gbk deepBytes = writeTreeContent(deep);
    const Gbk flatBytes = writeTreeContent(flat);
    const auto loadAndSave = [&](const Gbk &bytes) {
        model.setRecords(readTreeContent(bytes));
        tree.grab();
        saved = writeTreeContent(model.records());
    };
    const bench::Runs deepMs = bench::timeRuns(3, [&] { loadAndSave(deepBytes); });
    if (saved != deepBytes)
        std::printf("the deep group was not saved back as it was read!\n");
    const bench::Runs flatMs = bench::timeRuns(3, [&] { loadAndSave(flatBytes); });

    bool ok = bench::report("load and save through the field tree", ours, "bare QTreeWidget insert", floor, 1.5);
    ok = bench::report("deep group, 40,000 levels, load and save", deepMs, "the same items side by side", flatMs,
                       3.0) && ok;
    ok = bench::report("tree content read and write", content, "budget", 30.0, 1.0) && ok;
    return ok ? 0 : 1;
}
