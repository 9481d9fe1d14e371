#pragma once

#include "common/gbk.h"
#include "common/rundir.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The tag pass: every tag of a text ("&...-&") replaced once by a value from
// its data file, its list file or its digit range; and the category
// expansion of a template ("#...-#"), level by level.
namespace wensi::templates {

class RunFiles;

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

// Bounds on the work of an expansion. Lists, fields and packs come from the
// network, so a count typed into a box or a list whose value holds its own
// tag must not keep the program busy for hours or fill the memory.
constexpr int kMaxPasses = 99;        // tag passes of one field or conversion
constexpr int kMaxCategoryDepth = 99; // levels of a category expansion
// How much longer than the text it started from an expansion may make the
// text. A replacement that would go beyond stops its pass or level, which
// then leaves the text as it found it.
constexpr qsizetype kMaxGrowth = 16 * 1024 * 1024;

// A count typed into a box: a whole number, bounded to 0..maximum; text
// that is not a number counts as 0. clamped (when given) tells whether a
// number lay beyond the bounds.
int boundedCount(const QString &text, int maximum, bool *clamped = nullptr);

// The message for an expansion stopped at tag.
QString tooLongText(const Gbk &tag);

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
    // The longest text a pass may make; 0: the text it starts from plus
    // kMaxGrowth. tagPasses measures from the text the first pass starts
    // from.
    qsizetype maxSize = 0;
    // The files of the run the pass belongs to; null: the pass (or the run
    // of passes) is a run of its own.
    RunFiles *files = nullptr;
};

// One value of a tag by its kind, without the 乱序 bookkeeping: each list
// or data file looked up on disk, or as the run first saw it.
Gbk tagValue(const RunDir &runDir, const Gbk &tag, const Gbk &listFolder);
Gbk tagValue(RunFiles &files, const Gbk &tag, const Gbk &listFolder);

// One pass over text. Tags are found in the text as it is at the start and
// replaced in the text as it changes, so a tag that a value brings in is
// left for the next pass. Pending events run before each tag (at most every
// few milliseconds). A replacement that would make the text longer than the
// limit stops the pass: the text comes back unchanged and *stoppedAt (when
// given) names the tag.
Gbk tagPass(const RunDir &runDir, const Gbk &text, const TagPassOptions &options,
            std::optional<Gbk> *stoppedAt = nullptr);

// What a run of passes made.
struct Expansion
{
    Gbk text;
    int passes = 0; // passes run to their end
    // The tag at which a pass stopped because the text would have grown
    // beyond the limit; no pass runs after it.
    std::optional<Gbk> stoppedAt;
};

// passes runs of tagPass (at most kMaxPasses), each over the result of the
// one before; afterPass(j, text) is told the text after pass j (from 1).
// Pending events run before every pass as well.
Expansion tagPasses(const RunDir &runDir, const Gbk &text, const TagPassOptions &options, int passes,
                    const std::function<void(int, const Gbk &)> &afterPass = {});

struct CategoryOptions
{
    Gbk categoryFolder; // relative, "\moban\m\" + pack + "\fen\"
    bool sameOrder = false;
    int depth = 10; // at most kMaxCategoryDepth levels run
    // The longest text a level may make; 0: the template plus kMaxGrowth.
    qsizetype maxSize = 0;
};

// The category folder of a template pack.
Gbk categoryFolderOf(const Gbk &packFolderName);

// depth levels of category replacement; all levels run even when nothing is
// left, and tags still present after the last level stay as they are.
// Pending events run before every level and tag. A level that would make the
// text too long stops the expansion with the text of the levels before it;
// *stoppedAt (when given) names the tag.
Gbk categoryExpansion(const RunDir &runDir, const Gbk &templateText, const CategoryOptions &options,
                      std::optional<Gbk> *stoppedAt = nullptr);

// The file that once held the used values; removed when a generator pass
// ends so that no stale set is left behind.
inline const Gbk kUsedValuesFile = QByteArrayLiteral("\\moban\\i.txt");

} // namespace wensi::templates
