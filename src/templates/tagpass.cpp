/*
 * Expands tags in a text by drawing a value for each and handing it to a TagReplacer. tagPasses()
 * repeats tagPass(), because values may bring in new tags, and categoryExpansion() does the same
 * by level for category tags. One size limit, taken from the starting text, covers all rounds
 * together; a replacement that fails ends the expansion with the text as it was before that round.
 * Pending events run between tags, so callers must expect other code to run during an expansion.
 */
#include "tagpass.h"

#include "runfiles.h"
#include "tagreplacer.h"
#include "tagscan.h"
#include "tagsources.h"

#include "common/events.h"
#include "common/random.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <limits>

namespace wensi::templates {

namespace {

// Used values compare as the names of settings keys do: surrounding blanks
// dropped and ASCII letters without regard to case.
Gbk usedKey(const Gbk &value)
{
    Gbk key = value;
    while (!key.isEmpty() && (key.front() == ' ' || key.front() == '\t'))
        key.remove(0, 1);
    while (!key.isEmpty() && (key.back() == ' ' || key.back() == '\t'))
        key.chop(1);
    for (qsizetype i = 0; i < key.size();) {
        // Steps by whole characters, since the second byte of a GBK character can lie between 'A'
        // and 'Z' and must not be changed.
        const qsizetype len = unitLength(key, i);
        if (len == 1 && key[i] >= 'A' && key[i] <= 'Z')
            key[i] = char(key[i] - 'A' + 'a');
        i += len;
    }
    return key;
}

// Every value the tag could give, for a 乱序 draw that ran out of luck.
QList<Gbk> allValues(RunFiles &files, const Gbk &tag, const Gbk &listFolder)
{
    QList<Gbk> values;
    if (kindOf(tag) == TagKind::DigitRange) {
        const int a = tag[1] - '0';
        const int b = tag[2] - '0';
        // The digits may stand in either order: 5 and 2 give 2, 3, 4 and 5.
        for (int d = std::min(a, b); d <= std::max(a, b); ++d)
            values.append(Gbk::number(d));
        return values;
    }
    return files.listValues(listFolder, tag, 100000);
}

// Draws again while the value is used, up to kMaxDistinctDraws draws, then picks from the values
// not used yet. If none are left, the repeated value is returned. An empty value ends the search
// and is not recorded, so it can occur many times.
Gbk distinctValue(RunFiles &files, const Gbk &tag, const Gbk &listFolder, QSet<Gbk> &used)
{
    Gbk v = tagValue(files, tag, listFolder);
    for (int draw = 1; draw < kMaxDistinctDraws && !v.isEmpty() && used.contains(usedKey(v)); ++draw)
        v = tagValue(files, tag, listFolder);
    if (!v.isEmpty() && used.contains(usedKey(v))) {
        QList<Gbk> fresh;
        // Candidates are not made unique, so a value listed twice keeps twice the chance.
        for (const Gbk &candidate : allValues(files, tag, listFolder)) {
            if (!candidate.isEmpty() && !used.contains(usedKey(candidate)))
                fresh.append(candidate);
        }
        if (!fresh.isEmpty())
            v = fresh.at(random(1, fresh.size()) - 1);
    }
    if (!v.isEmpty())
        used.insert(usedKey(v));
    return v;
}

// The longest text an expansion of text may make.
qsizetype sizeLimit(const Gbk &text, qsizetype maxSize)
{
    if (maxSize > 0)
        return maxSize;
    return text.size() + kMaxGrowth;
}

// Lets pending events run before a tag, at most every few milliseconds: a
// poll per tag would cost as much as the pick itself, and the window
// repaints just as well.
class EventPacer
{
public:
    void beforeStep()
    {
        // The clock is invalid until the first step, so events run at once there. It restarts
        // after they have run, so their own time does not count towards the interval.
        if (m_clock.isValid() && m_clock.elapsed() < kIntervalMs)
            return;
        letPendingEventsRun();
        m_clock.start();
    }

private:
    static constexpr qint64 kIntervalMs = 4;
    QElapsedTimer m_clock;
};

} // namespace

Gbk tagValue(const RunDir &runDir, const Gbk &tag, const Gbk &listFolder)
{
    switch (kindOf(tag)) {
    case TagKind::DataFile:
        return dataFilePick(runDir, tag);
    case TagKind::LineBreak:
        return QByteArrayLiteral("\r\n");
    case TagKind::Space:
        return QByteArrayLiteral(" ");
    case TagKind::DigitRange:
        return Gbk::number(random(tag[1] - '0', tag[2] - '0'));
    case TagKind::List:
        return listPick(runDir, listFolder, tag);
    }
    return {};
}

// Only the kinds that read files go through the shared RunFiles; the others need none and use the
// overload above.
Gbk tagValue(RunFiles &files, const Gbk &tag, const Gbk &listFolder)
{
    switch (kindOf(tag)) {
    case TagKind::DataFile:
        return files.dataFilePick(tag);
    case TagKind::List:
        return files.listPick(listFolder, tag);
    default:
        return tagValue(files.runDir(), tag, listFolder);
    }
}

Gbk tagPass(const RunDir &runDir, const Gbk &text, const TagPassOptions &options, std::optional<Gbk> *stoppedAt)
{
    // The tags are listed once, before any replacement. A tag that appears only in an inserted
    // value is not in this list and waits for the next pass.
    const QList<Gbk> tags = findTags(text, kTagMarker);
    if (options.listTags)
        options.listTags(tags);
    const bool distinct = options.mode == OrderMode::Distinct && options.keepsUsedValues;
    const qsizetype maxSize = sizeLimit(text, options.maxSize);
    QSet<Gbk> used;
    std::optional<RunFiles> ownFiles;
    // ownFiles is declared outside the expression so that a RunFiles made here lives until the
    // function returns.
    RunFiles &files = options.files ? *options.files : ownFiles.emplace(runDir);
    TagReplacer replacer(text, kTagMarker, tags);
    EventPacer events;
    for (const Gbk &tag : tags) {
        events.beforeStep();
        const TagKind kind = kindOf(tag);
        // Line breaks, spaces and data files may repeat even in distinct mode.
        const bool takesPart = kind == TagKind::DigitRange || kind == TagKind::List;
        const Gbk value = distinct && takesPart ? distinctValue(files, tag, options.listFolder, used)
                                                : tagValue(files, tag, options.listFolder);
        // On failure the replacements already made are dropped with the replacer and the unchanged
        // input is returned, so the caller can tell a stop only by stoppedAt.
        if (!replacer.replace(tag, value, options.mode == OrderMode::Same, maxSize)) {
            if (stoppedAt)
                *stoppedAt = tag;
            if (options.keepsUsedValues)
                QFile::remove(runDir.path(kUsedValuesFile));
            return text;
        }
    }
    if (options.keepsUsedValues)
        QFile::remove(runDir.path(kUsedValuesFile));
    return replacer.result();
}

Expansion tagPasses(const RunDir &runDir, const Gbk &text, const TagPassOptions &options, int passes,
                    const std::function<void(int, const Gbk &)> &afterPass)
{
    TagPassOptions bounded = options;
    // Fixed here from the first text. If each pass worked out its own limit, the text could grow
    // by kMaxGrowth in every pass.
    bounded.maxSize = sizeLimit(text, options.maxSize);
    std::optional<RunFiles> ownFiles;
    if (!bounded.files)
        bounded.files = &ownFiles.emplace(runDir);
    const int count = std::clamp(passes, 0, kMaxPasses);
    Expansion expansion;
    expansion.text = text;
    // Once a pass leaves no tag, the passes after it change nothing but the
    // working list, which each of them would empty.
    bool settled = false;
    for (int j = 1; j <= count; ++j) {
        if (!settled) {
            letPendingEventsRun();
            std::optional<Gbk> stopped;
            expansion.text = tagPass(runDir, expansion.text, bounded, &stopped);
            // The text is the one the last full pass left, and expansion.passes still holds that
            // pass's number.
            if (stopped) {
                expansion.stoppedAt = stopped;
                return expansion;
            }
            settled = findTagSpans(expansion.text, kTagMarker).isEmpty();
            // With 5 passes and no tag left after the second, passes 3 to 5 are skipped, yet
            // afterPass still runs for each and passes ends at 5. One call with an empty list
            // replaces those they would have made; if this is the last pass, its own list stays.
            if (settled && j < count && options.listTags)
                options.listTags({});
        }
        expansion.passes = j;
        if (afterPass)
            afterPass(j, expansion.text);
    }
    return expansion;
}

Gbk categoryFolderOf(const Gbk &packFolderName)
{
    return "\\moban\\m\\" + packFolderName + "\\fen\\";
}

// The text is replaced only after a level is complete, so a stop returns the result of the
// previous level. A depth of 0 returns the template unchanged.
Gbk categoryExpansion(const RunDir &runDir, const Gbk &templateText, const CategoryOptions &options,
                      std::optional<Gbk> *stoppedAt)
{
    Gbk text = templateText;
    const qsizetype maxSize = sizeLimit(templateText, options.maxSize);
    const int depth = std::clamp(options.depth, 0, kMaxCategoryDepth);
    EventPacer events;
    RunFiles files(runDir);
    for (int level = 0; level < depth; ++level) {
        letPendingEventsRun();
        const QList<Gbk> tags = findTags(text, kCategoryMarker);
        TagReplacer replacer(text, kCategoryMarker, tags);
        for (const Gbk &tag : tags) {
            events.beforeStep();
            if (!replacer.replace(tag, files.listPick(options.categoryFolder, tag), options.sameOrder, maxSize)) {
                if (stoppedAt)
                    *stoppedAt = tag;
                return text;
            }
        }
        text = replacer.result();
    }
    return text;
}

// Text that is not a whole number gives 0 without setting clamped; clamped is set only when a
// valid number lies outside 0 to maximum. So "12a" and "-0" give 0 unclamped, and "-5" gives 0
// clamped.
int boundedCount(const QString &text, int maximum, bool *clamped)
{
    if (clamped)
        *clamped = false;
    QStringView digits = QStringView(text).trimmed();
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits = digits.sliced(1);
    }
    if (digits.isEmpty())
        return 0;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
        // Saturates: any number past the bound is the bound.
        value = std::min<qint64>(value * 10 + (c.unicode() - u'0'), qint64(maximum) + 1);
    }
    if (negative && value > 0) {
        if (clamped)
            *clamped = true;
        return 0;
    }
    if (value > maximum) {
        if (clamped)
            *clamped = true;
        return maximum;
    }
    return int(value);
}

QString tooLongText(const Gbk &tag)
{
    // Decoded before it is cut, so the cut cannot fall between the two bytes of a GBK character.
    QString name = decode(tag);
    // A tag may span lines and run long: enough of it to find it.
    if (name.size() > 40)
        name = name.left(40) + QStringLiteral("…");
    return QStringLiteral("标签展开已停止：“%1”的取值会使文字比展开前长出 %2 MB 以上，"
                          "这一层及以后的层次没有执行。")
        .arg(name)
        .arg(kMaxGrowth / (1024 * 1024));
}

} // namespace wensi::templates
