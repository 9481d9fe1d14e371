// Activating a work of 2,000 chapters: from its folder listing, and from a
// chapter-format file of 2,000 items, into the chapter tree, beside the
// floor of inserting the same captions into a bare QTreeWidget.

#include "benchutil.h"

#include "common/files.h"
#include "common/rundir.h"
#include "fields/treecontent.h"
#include "fields/treemodel.h"
#include "fields/ui/fieldtree.h"
#include "works/worksdir.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace wensi;

// Saves two works over one folder of chapter files, the second with a stored two-level format, and
// times activating each into a FieldTree. The same captions then go into a plain QTreeWidget, flat
// as the floor for the listing and nested as the floor for the format. Both sides end a run with
// grab(), which brings layout and painting into the measured time. The exit code is 0 when both
// ratios meet the target.
int main(int argc, char *argv[])
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first;
    // no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    const RunDir runDir(temp.path());
    QDir().mkpath(temp.path() + QStringLiteral("/db/mulu"));
    const QString folder = temp.path() + QStringLiteral("/书/长夜");
    QDir().mkpath(folder);
    QList<fields::TreeRecord> arranged;
    for (int i = 1; i <= 2000; ++i) {
        const QString caption = QStringLiteral("第%1章 风起云涌").arg(i);
        writeFileAtomically(folder + u'/' + caption + QStringLiteral(".txt"), "x");
        fields::TreeRecord r;
        r.caption = encode(caption);
        // Items 1, 51, 101 and so on become volumes: 40 of them, each followed by its 49 chapters.
        r.depth = i % 50 == 1 ? 1 : 2; // volumes of 50 chapters
        r.expanded = r.depth == 1;
        arranged.append(r);
    }
    works::saveWork(runDir, "listed", gbkPath(folder));
    works::saveWork(runDir, "arranged", gbkPath(folder));
    works::saveFormat(runDir, "arranged", arranged);

    // Declared before the tree, so that it is destroyed after the tree that points to it.
    fields::TreeModel model;
    fields::FieldTree tree;
    tree.setTreeModel(&model);
    tree.resize(250, 600);
    tree.show();
    const auto activate = [&](const Gbk &name) {
        return bench::timeRuns(7, [&] {
            model.setRecords(works::activate(runDir, name).chapters);
            tree.grab();
        });
    };
    const bench::Runs listed = activate("listed");
    if (model.count() != 2000)
        std::printf("the listing gave %d chapters!\n", model.count());
    const bench::Runs formatted = activate("arranged");

    QTreeWidget bare;
    bare.setHeaderHidden(true);
    bare.resize(250, 600);
    bare.show();
    const auto insert = [&](const QList<fields::TreeRecord> &records) {
        return bench::timeRuns(7, [&] {
            bare.clear();
            QList<QTreeWidgetItem *> roots;
            QTreeWidgetItem *volume = nullptr;
            for (const fields::TreeRecord &r : records) {
                // A record that comes before the first volume becomes a root whatever its depth,
                // so a child item has a parent to go under.
                auto *item = r.depth == 1 || !volume ? new QTreeWidgetItem : new QTreeWidgetItem(volume);
                item->setText(0, decode(r.caption));
                if (r.depth == 1 || !volume) {
                    roots.append(item);
                    volume = item;
                }
            }
            bare.addTopLevelItems(roots);
            // Expansion waits until the roots are in the widget, because an item outside a view
            // cannot be expanded.
            for (QTreeWidgetItem *root : std::as_const(roots))
                root->setExpanded(root->childCount() > 0);
            bare.grab();
        });
    };
    QList<fields::TreeRecord> flat = arranged;
    for (fields::TreeRecord &r : flat)
        r.depth = 1;
    const bench::Runs flatFloor = insert(flat);
    const bench::Runs nestedFloor = insert(arranged);

    bool ok = bench::report("activate 2,000 chapters from the folder", listed, "bare QTreeWidget insert", flatFloor, 1.5);
    // report stands before && ok so that its line is printed even when the first target was
    // missed.
    ok = bench::report("activate 2,000 chapters from the format", formatted, "bare QTreeWidget insert", nestedFloor,
                       1.5) && ok;
    return ok ? 0 : 1;
}
