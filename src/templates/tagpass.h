#pragma once

#include "common/gbk.h"
#include "common/rundir.h"

#include <QList>

#include <functional>

// The tag pass: every tag of a text ("&...-&") replaced once by a value from
// its data file, its list file or its digit range; and the category
// expansion of a template ("#...-#"), level by level.
namespace wensi::templates {

// How a replacement treats the other occurrences of the same tag.
enum class OrderMode {
    Same,     // 同序: every occurrence of the tag gets the value
    Free,     // 无序: the first occurrence only; each place draws its own
    Distinct, // 乱序: like Free, and no list or digit value twice in a pass
};

// A 乱序 draw that keeps hitting used values gives up after this many random
// draws and takes a value at random from the unused ones of its list or
// range; when none is left the last value drawn is used again.
constexpr int kMaxDistinctDraws = 64;

struct TagPassOptions
{
    Gbk listFolder; // relative to the run directory, ending with "\"
    OrderMode mode = OrderMode::Free;
    // Only the generator keeps the set of used values that makes 乱序
    // distinct; for the other callers 乱序 acts as 无序.
    bool keepsUsedValues = false;
    // Receives the tags found, in order, before any is replaced (the
    // working list).
    std::function<void(const QList<Gbk> &)> listTags;
};

// One value of a tag by its kind, without the 乱序 bookkeeping.
Gbk tagValue(const RunDir &runDir, const Gbk &tag, const Gbk &listFolder);

// One pass over text. Tags are found in the text as it is at the start and
// replaced in the text as it changes, so a tag that a value brings in is
// left for the next pass. Pending events run before each tag.
Gbk tagPass(const RunDir &runDir, const Gbk &text, const TagPassOptions &options);

// passes runs of tagPass, each over the result of the one before;
// afterPass(j, text) is told the text after pass j (from 1).
Gbk tagPasses(const RunDir &runDir, const Gbk &text, const TagPassOptions &options, int passes,
              const std::function<void(int, const Gbk &)> &afterPass = {});

struct CategoryOptions
{
    Gbk categoryFolder; // relative, "\moban\m\" + pack + "\fen\"
    bool sameOrder = false;
    int depth = 10;
};

// The category folder of a template pack.
Gbk categoryFolderOf(const Gbk &packFolderName);

// depth levels of category replacement; all levels run even when nothing is
// left, and tags still present after the last level stay as they are.
Gbk categoryExpansion(const RunDir &runDir, const Gbk &templateText, const CategoryOptions &options);

// The file that once held the used values; removed when a generator pass
// ends so that no stale set is left behind.
inline const Gbk kUsedValuesFile = QByteArrayLiteral("\\moban\\i.txt");

} // namespace wensi::templates
