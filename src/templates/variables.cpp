#include "variables.h"

#include "expression.h"
#include "firstoccurrences.h"
#include "references.h"
#include "replaceinorder.h"
#include "runfiles.h"
#include "tagreplacer.h"
#include "tagsources.h"
#include "templatepack.h"

#include "common/events.h"
#include "common/gbktext.h"
#include "common/ini.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace wensi::templates {

namespace {

constexpr int kReferences = 25; // m, l and j run from 1 to 25
// A word list of a downloaded pack may claim any count.
constexpr qint64 kMaxWords = 100000;

// Lets pending events run before a tag, at most every few milliseconds. The
// clock is read every few tags only: a tag costs some tens of nanoseconds,
// about as much as reading the clock.
void eventsBeforeStep()
{
    static QElapsedTimer clock;
    static unsigned tags = 0;
    if (clock.isValid() && (++tags % 8 != 0 || clock.elapsed() < 4))
        return;
    letPendingEventsRun();
    clock.start();
}

Gbk nn2(int nn)
{
    // Pads to two digits: 7 becomes "07", 12 stays.
    return Gbk::number(nn).rightJustified(2, '0');
}

// "=" + m + "-%", the end of a reference, for m from 1 to 25.
const Gbk &referenceEnd(int m)
{
    // Built once; the entry for 0 is there so that m is the index itself, and ends[3] is "=3-%".
    static const QList<Gbk> ends = [] {
        QList<Gbk> made;
        for (int i = 0; i <= kReferences; ++i)
            made.append('=' + Gbk::number(i) + "-%");
        return made;
    }();
    return ends[m];
}

// Whether the replacements of every occurrence at once (同序) can be made
// on bytes: no "@" in w begins inside a character, and no value brings an
// "@" in or leaves a character open at its end. A tag that begins with "@"
// then occurs, at any step, only where a search on whole characters finds
// it.
bool everyAsBytes(const Gbk &w, const QList<FirstReplacement> &replacements)
{
    for (const FirstReplacement &r : replacements) {
        if (r.value.contains('@') || !endsOnWholeCharacter(r.value))
            return false;
    }
    // In GBK the second byte of a character can be 0x40, which is "@". Such a character adds to
    // the count of bytes but not to the search by characters, so the two differ and the byte way
    // is refused.
    return std::count(w.cbegin(), w.cend(), '@') == occurrences(w, "@");
}

// The lists of one folder that a step draws from, each looked up by name
// once: a numbered tag draws from its own list, and then from the 25 lists
// whose names join the step's prefix, the value it drew, "=", m and "-%".
// The picks are those of the run's files, one random number each.
class StepLists
{
public:
    StepLists(RunFiles &files, const Gbk &folder, const Gbk &prefix = {})
        : m_files(files)
        , m_folder(folder)
        , m_prefix(prefix)
    {
    }

    Gbk pick(const Gbk &name)
    {
        if (!m_last || !same(m_last->tag, name)) {
            auto known = m_byName.find(name);
            if (known == m_byName.end())
                known = m_byName.emplace(name, m_files.handle(m_folder, name)).first;
            m_last = &known->second;
        }
        return m_files.listPick(*m_last);
    }

    // The list prefix + value + "=" + m + "-%".
    Gbk pickReference(const Gbk &value, int m) { return m_files.listPick(reference(value, m)); }
    // Its draw, when no reference of the text will take the value.
    void skipReference(const Gbk &value, int m) { m_files.skipPick(reference(value, m)); }

private:
    // Values drawn from one list share their bytes: most comparisons end at
    // the pointer.
    static bool same(const Gbk &a, const Gbk &b)
    {
        return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
    }

    RunFiles::ListHandle &reference(const Gbk &value, int m)
    {
        if (!m_lastValue || !same(m_lastValue->first, value))
            m_lastValue = &*m_byValue.try_emplace(value).first;
        RunFiles::ListHandle &h = m_lastValue->second[size_t(m)];
        if (!h.list)
            h = m_files.handle(m_folder, m_prefix + value + referenceEnd(m));
        return h;
    }

    RunFiles &m_files;
    const Gbk m_folder;
    const Gbk m_prefix;
    std::unordered_map<Gbk, RunFiles::ListHandle> m_byName;
    RunFiles::ListHandle *m_last = nullptr;
    using References = std::array<RunFiles::ListHandle, kReferences + 1>;
    std::unordered_map<Gbk, References> m_byValue;
    std::pair<const Gbk, References> *m_lastValue = nullptr;
};

} // namespace

// Returns the delimited pieces from left to right, delimiters included and without overlap. The
// close is looked for behind the open, so with "@07" and "-@" the text "@07a@07b-@" gives one
// piece, the whole of it. An open without a close ends the search.
QList<Gbk> findDelimited(const Gbk &text, const Gbk &open, const Gbk &close)
{
    QList<Gbk> found;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype start = text::find(text, open, from);
        if (start < 0)
            break;
        const qsizetype end = text::find(text, close, start + open.size());
        if (end < 0)
            break;
        found.append(text.mid(start, end + close.size() - start));
        from = end + close.size();
    }
    return found;
}

qsizetype occurrences(const Gbk &text, const Gbk &needle)
{
    if (needle.isEmpty())
        return 0;
    qsizetype n = 0;
    for (qsizetype at = text::find(text, needle); at >= 0; at = text::find(text, needle, at + needle.size()))
        ++n;
    return n;
}

namespace {

QList<Gbk> wordsOf(const Gbk &content, const Gbk &list)
{
    const qint64 n = std::min(listCount(content, list), kMaxWords);
    QList<Gbk> words;
    // Entries count from 1. Empty ones are dropped and repeated ones kept, so a position in the
    // result may differ from the number in the file.
    for (qint64 k = 1; k <= n; ++k) {
        const Gbk word = listValue(content, list, k);
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

} // namespace

QList<Gbk> wordList(const RunDir &runDir, const Gbk &causeFolder, const Gbk &list)
{
    // A file that cannot be read counts as empty content.
    return wordsOf(readCached(runDir.path(causeFolder + list + ".m")).value_or(Gbk()), list);
}

QList<Gbk> wordList(RunFiles &files, const Gbk &causeFolder, const Gbk &list)
{
    return wordsOf(files.read(causeFolder + list + ".m").value_or(Gbk()), list);
}

// Text that is not a finite number counts as 0, so "abc" plus "2" gives "2". A whole sum is
// written without a fraction, as "2.5" plus "0.5" gives "3". The limit of 1e15 keeps the
// conversion to qint64 in range; other sums get up to 15 digits, which turns 0.1 plus 0.2 into
// "0.3".
Gbk addToCounter(const Gbk &c, const Gbk &step)
{
    const auto number = [](const Gbk &text) {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        return ok && std::isfinite(value) ? value : 0.0;
    };
    const double sum = number(c) + number(step);
    if (sum == std::floor(sum) && std::fabs(sum) < 1e15)
        return Gbk::number(qint64(sum));
    return Gbk::number(sum, 'g', 15);
}

// The files are held by reference and must outlive this object. lists may be null; the reports are
// then dropped.
VariableSteps::VariableSteps(RunFiles &files, const Gbk &pack, WorkingLists *lists, qsizetype maxSize)
    : m_files(files)
    , m_cause(causeFolder(pack))
    , m_results(resultsFolder(pack))
    , m_lists(lists)
    , m_maxSize(maxSize)
{
}

VariableSteps::~VariableSteps() = default;

Gbk VariableSteps::pick(const Gbk &folder, const Gbk &name) const
{
    return m_files.listPick(folder, name);
}

void VariableSteps::replace(Gbk &w, const Gbk &needle, const Gbk &value, bool all)
{
    if (needle.isEmpty())
        return;
    if (!all) {
        const qsizetype at = text::find(w, needle);
        if (at < 0)
            return;
        // The new size is reckoned before anything changes, so a refused replacement leaves w as
        // it was. In 10 bytes, a needle of 4 and a value of 8 would make 14.
        if (w.size() - needle.size() + value.size() > m_maxSize) {
            m_stopped = true;
            return;
        }
        w.replace(at, needle.size(), value);
        return;
    }
    const QList<qsizetype> at = text::findAll(w, needle);
    if (at.isEmpty())
        return;
    // Checked for all occurrences together, so either every one is replaced or none: three of 4
    // bytes replaced by 10 bytes each add 18.
    if (w.size() + at.size() * (value.size() - needle.size()) > m_maxSize) {
        m_stopped = true;
        return;
    }
    w = text::replaceAll(w, needle, value);
}

void VariableSteps::replaceInOrder(Gbk &w, const Gbk &open, const QList<FirstReplacement> &replacements)
{
    // When the single pass declines, each needle is replaced in turn at the first place it then
    // has in w.
    if (replacements.isEmpty() || replaceFirstInOrder(w, open, replacements, m_maxSize, &m_stopped))
        return;
    for (const FirstReplacement &r : replacements)
        replace(w, r.needle, r.value);
}

void VariableSteps::replaceEvery(Gbk &w, const Gbk &open, const QList<FirstReplacement> &replacements)
{
    if (replacements.isEmpty())
        return;
    // The byte search could hit the middle of a character here, so the needles go one by one
    // through the search on characters.
    if (!everyAsBytes(w, replacements)) {
        for (const FirstReplacement &r : replacements)
            replace(w, r.needle, r.value, true);
        return;
    }
    // Tags begin with the open ("@" + NN) and end with "-@", as the marker
    // and closing pair of the replacer; one pass instead of one for each.
    Q_ASSERT(open.startsWith('@'));
    const Gbk base = w;
    QList<Gbk> tags;
    tags.reserve(replacements.size());
    for (const FirstReplacement &r : replacements)
        tags.append(r.needle);
    TagReplacer replacer(base, '@', tags, TagReplacer::Order::Any);
    for (const FirstReplacement &r : replacements) {
        // A refused replacement sets m_stopped but does not end the loop: later values that fit
        // are still put in, as in the loop above.
        if (!replacer.replace(r.needle, r.value, true, m_maxSize))
            m_stopped = true;
    }
    w = replacer.result();
}

void VariableSteps::listTags(const QList<Gbk> &tags) const
{
    if (m_lists)
        m_lists->listTags(tags);
}

void VariableSteps::clearValues() const
{
    if (m_lists)
        m_lists->clearValues();
}

void VariableSteps::appendValue(const Gbk &value) const
{
    if (m_lists)
        m_lists->appendValue(value);
}

void VariableSteps::variable(int nn, Gbk &w, const Gbk &snapshot, bool all)
{
    const Gbk number = nn2(nn);
    const QList<Gbk> tags = findDelimited(snapshot, '@' + number, "-@");
    listTags(tags);
    clearValues();
    QList<Gbk> values;
    QList<FirstReplacement> replacements;
    StepLists causes(m_files, m_cause);
    for (const Gbk &tag : tags) {
        eventsBeforeStep();
        values.append(causes.pick(tag));
        appendValue(values.back());
        replacements.append({tag, values.back()});
    }
    if (all)
        replaceEvery(w, '@' + number, replacements);
    else
        replaceInOrder(w, '@' + number, replacements);
    if (tags.isEmpty())
        return;
    const Gbk prefix = '%' + number + '%';
    // A snapshot without the prefix holds no reference: the picks are made
    // all the same, so that a seeded run draws the same numbers either way.
    std::optional<StepReferences> references;
    if (text::find(snapshot, prefix) >= 0)
        references.emplace(w, snapshot, prefix, m_maxSize, &m_stopped);
    StepLists results(m_files, m_results, prefix);
    for (qsizetype k = 1; k <= values.size(); ++k) {
        eventsBeforeStep();
        for (int m = 1; m <= kReferences; ++m) {
            if (!references) {
                results.skipReference(values[k - 1], m);
                continue;
            }
            const Gbk value = results.pickReference(values[k - 1], m);
            const Gbk reference = prefix + Gbk::number(k) + referenceEnd(m);
            references->replaceEach(references->count(reference), reference, value, all);
        }
    }
    if (references) {
        references->removeLeftovers(all);
        w = references->result();
    }
}

void VariableSteps::increment(Gbk &w)
{
    const Gbk snapshot = w;
    const qsizetype n = occurrences(snapshot, kIncrementTag);
    listTags(QList<Gbk>(n, kIncrementTag));
    clearValues();
    QList<Gbk> values;
    QList<FirstReplacement> replacements;
    StepLists causes(m_files, m_cause);
    for (qsizetype k = 0; k < n; ++k) {
        eventsBeforeStep();
        values.append(causes.pick(kIncrementTag));
        appendValue(values.back());
        replacements.append({kIncrementTag, values.back()});
    }
    replaceInOrder(w, kIncrementTag, replacements);
    if (values.isEmpty())
        return;
    const Gbk prefix = QByteArrayLiteral("%00%");
    Gbk counter = values.back();
    StepReferences references(w, snapshot, prefix, m_maxSize, &m_stopped);
    const bool hasReferences = references.any();
    StepLists results(m_files, m_results, prefix);
    for (qsizetype k = 1; k <= values.size(); ++k) {
        for (int l = 1; l <= kReferences; ++l) {
            if (!hasReferences) {
                results.skipReference(values[k - 1], l);
                continue;
            }
            const Gbk drawn = results.pickReference(values[k - 1], l);
            const Gbk step = drawn.isEmpty() ? Gbk("1") : drawn;
            const Gbk reference = prefix + Gbk::number(k) + referenceEnd(l);
            const qsizetype count = references.count(reference);
            for (qsizetype i = 0; i < count; ++i) {
                counter = addToCounter(counter, step);
                references.replaceFirst(reference, counter);
            }
        }
    }
    // Counter references that no tag serves (k beyond the tags, l beyond
    // 25) go as the leftovers of the other variables do.
    references.removeLeftovers();
    w = references.result();
}

// Replaces each computed tag with the bare expression inside it. A reference ending in "=0-%" gets
// the expression as text, one ending in "=1-%" to "=25-%" its value, evaluated once for each such
// number.
void VariableSteps::computed(Gbk &w)
{
    const Gbk snapshot = w;
    const QList<Gbk> tags = findDelimited(snapshot, kComputedOpen, "-@");
    QList<Gbk> expressions;
    // The 2 is the length of the closing "-@".
    for (const Gbk &tag : tags)
        expressions.append(tag.mid(kComputedOpen.size(), tag.size() - kComputedOpen.size() - 2));
    listTags(expressions);
    QList<FirstReplacement> replacements;
    for (qsizetype j = 0; j < tags.size(); ++j)
        replacements.append({tags[j], expressions[j]});
    replaceInOrder(w, kComputedOpen, replacements);
    if (tags.isEmpty())
        return;
    const Gbk prefix = '%' + kComputedOpen.mid(1) + '%';
    StepReferences references(w, snapshot, prefix, m_maxSize, &m_stopped);
    for (qsizetype j = 1; j <= expressions.size(); ++j) {
        const Gbk reference = prefix + Gbk::number(j) + "=0-%";
        references.replaceEach(references.count(reference), reference, expressions[j - 1]);
    }
    for (qsizetype k = 1; k <= expressions.size(); ++k) {
        // An expression that had to be stopped would only be stopped again,
        // a second each time: its other references get the empty text at
        // once.
        bool stoppedOnce = false;
        for (int l = 1; l <= kReferences; ++l) {
            const Gbk reference = prefix + Gbk::number(k) + referenceEnd(l);
            const qsizetype count = references.count(reference);
            // An expression that no reference asks for is not evaluated.
            if (count == 0)
                continue;
            eventsBeforeStep();
            Gbk value;
            if (!stoppedOnce) {
                ExpressionEvaluator::Outcome outcome;
                value = ExpressionEvaluator::shared().evaluate(expressions[k - 1], &outcome);
                stoppedOnce = outcome == ExpressionEvaluator::Outcome::Stopped;
            }
            references.replaceEach(count, reference, value);
        }
    }
    references.removeLeftovers();
    w = references.result();
}

void VariableSteps::dependent(Gbk &w)
{
    const Gbk snapshot = w;
    const QList<Gbk> words = wordList(m_files, m_cause, kDependentList);
    listTags(words);
    clearValues();
    QList<Gbk> entries;
    for (const Gbk &word : words) {
        const qsizetype count = occurrences(snapshot, word);
        for (qsizetype i = 0; i < count; ++i) {
            entries.append(word);
            appendValue(word);
        }
    }
    if (entries.isEmpty())
        return;
    const Gbk prefix = '%' + kDependentList.mid(2, 4) + '%';
    std::optional<StepReferences> references;
    if (text::find(snapshot, prefix) >= 0)
        references.emplace(w, snapshot, prefix, m_maxSize, &m_stopped);
    StepLists results(m_files, m_results, prefix);
    for (qsizetype i = 1; i <= entries.size(); ++i) {
        eventsBeforeStep();
        for (int j = 1; j <= kReferences; ++j) {
            const Gbk value = results.pickReference(entries[i - 1], j);
            if (references) {
                const Gbk reference = prefix + Gbk::number(i) + referenceEnd(j);
                references->replaceEach(references->count(reference), reference, value);
            }
        }
    }
    if (references) {
        references->removeLeftovers();
        w = references->result();
    }
}

Gbk VariableSteps::substitution(Gbk &w)
{
    const Gbk snapshot = w;
    const QList<Gbk> words = wordList(m_files, m_cause, kSubstituteList);
    listTags(words);
    const Gbk prefix = '%' + kSubstituteList.mid(2, 4) + '%';
    for (const Gbk &word : words) {
        const qsizetype count = occurrences(snapshot, word);
        if (count == 0)
            continue;
        const Gbk list = prefix + word + "=0-%";
        // Each search resumes behind the last replacement; once the word is
        // gone, the remaining draws search nothing.
        FirstOccurrences text(w, word);
        for (qsizetype i = 0; i < count; ++i) {
            eventsBeforeStep();
            const Gbk value = pick(m_results, list);
            for (qsizetype r = 0; r < count && !m_stopped; ++r) {
                const FirstOccurrences::Outcome outcome = text.replaceFirst(value, m_maxSize);
                if (outcome == FirstOccurrences::Outcome::Missing)
                    break;
                if (outcome == FirstOccurrences::Outcome::TooLong)
                    m_stopped = true;
            }
            if (m_stopped)
                break;
        }
        w = text.result();
    }
    return snapshot;
}

void VariableSteps::closingCleanUp(Gbk &w, const Gbk &snapshot)
{
    for (const Gbk &marker : {kComputedOpen, Gbk("-@")}) {
        const qsizetype count = occurrences(snapshot, marker);
        if (count == 0)
            continue;
        // Removing never makes the text longer: no size bound applies.
        FirstOccurrences text(w, marker);
        for (qsizetype i = 0; i < count; ++i) {
            if (text.replaceFirst({}, w.size()) != FirstOccurrences::Outcome::Replaced)
                break;
        }
        w = text.result();
    }
}

} // namespace wensi::templates
