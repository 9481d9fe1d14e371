// The tree content of field groups and chapter-format files: any bytes read
// into records that form a tree, and the records read back as written.

#include "support.h"

#include "fields/treecontent.h"

using namespace wensi;
using namespace wensi::fields;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);

    const QList<TreeRecord> stored = readStoredRecords(input);
    const QList<TreeRecord> tree = readTreeContent(input);
    fuzz::check(tree.size() == stored.size(), "the tree keeps every whole record");

    // Depths as the tree builds them: the first is a root, each record at
    // most one deeper than the one before, and every parent is a record
    // before it one level up.
    const QList<int> parents = parentIndices(tree);
    fuzz::check(parents.size() == tree.size(), "one parent per record");
    for (qsizetype i = 0; i < tree.size(); ++i) {
        const int depth = tree.at(i).depth;
        fuzz::check(depth >= 1, "depths start at 1");
        if (i == 0)
            fuzz::check(depth == 1, "the first record is a root");
        else
            fuzz::check(depth <= tree.at(i - 1).depth + 1, "no record is two levels below the one before");
        const int parent = parents.at(i);
        fuzz::check(parent < i, "a parent comes before its child");
        if (parent < 0)
            fuzz::check(depth == 1, "a record without parent is a root");
        else
            fuzz::check(tree.at(parent).depth == depth - 1, "a parent is one level up");
    }

    // Writing the tree and reading it again gives the same records, but for
    // captions the writer cuts.
    const Gbk written = writeTreeContent(tree);
    const QList<TreeRecord> again = readTreeContent(written);
    fuzz::check(again.size() == tree.size(), "every written record reads back");
    for (qsizetype i = 0; i < tree.size(); ++i) {
        TreeRecord expected = tree.at(i);
        expected.caption = storedCaption(expected.caption);
        fuzz::check(again.at(i) == expected, "a written record reads back as it was");
    }
    return 0;
}
