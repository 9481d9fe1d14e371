#include "variables.h"

#include "expression.h"
#include "replaceinorder.h"
#include "tagsources.h"
#include "templatepack.h"

#include "common/events.h"
#include "common/gbktext.h"
#include "common/ini.h"

#include <QElapsedTimer>

#include <cmath>

namespace wensi::templates {

namespace {

constexpr int kReferences = 25; // m, l and j run from 1 to 25
// A word list of a downloaded pack may claim any count.
constexpr qint64 kMaxWords = 100000;

// Lets pending events run before a tag, at most every few milliseconds.
void eventsBeforeStep()
{
    static QElapsedTimer clock;
    if (clock.isValid() && clock.elapsed() < 4)
        return;
    letPendingEventsRun();
    clock.start();
}

Gbk nn2(int nn)
{
    return Gbk::number(nn).rightJustified(2, '0');
}

} // namespace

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
    return text::findAll(text, needle).size();
}

QList<Gbk> wordList(const RunDir &runDir, const Gbk &causeFolder, const Gbk &list)
{
    const Gbk content = readCached(runDir.path(causeFolder + list + ".m")).value_or(Gbk());
    const qint64 n = std::min(listCount(content, list), kMaxWords);
    QList<Gbk> words;
    for (qint64 k = 1; k <= n; ++k) {
        const Gbk word = listValue(content, list, k);
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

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

VariableSteps::VariableSteps(const RunDir &runDir, const Gbk &pack, WorkingLists *lists, qsizetype maxSize)
    : m_runDir(runDir)
    , m_cause(causeFolder(pack))
    , m_results(resultsFolder(pack))
    , m_lists(lists)
    , m_maxSize(maxSize)
{
}

VariableSteps::~VariableSteps() = default;

Gbk VariableSteps::pick(const Gbk &folder, const Gbk &name) const
{
    return listPick(m_runDir, folder, name);
}

void VariableSteps::replace(Gbk &w, const Gbk &needle, const Gbk &value, bool all)
{
    if (needle.isEmpty())
        return;
    if (!all) {
        const qsizetype at = text::find(w, needle);
        if (at < 0)
            return;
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
    if (w.size() + at.size() * (value.size() - needle.size()) > m_maxSize) {
        m_stopped = true;
        return;
    }
    w = text::replaceAll(w, needle, value);
}

void VariableSteps::replaceInOrder(Gbk &w, const Gbk &open, const QList<FirstReplacement> &replacements)
{
    if (replacements.isEmpty() || replaceFirstInOrder(w, open, replacements, m_maxSize, &m_stopped))
        return;
    for (const FirstReplacement &r : replacements)
        replace(w, r.needle, r.value);
}

void VariableSteps::replaceEach(Gbk &w, qsizetype n, const Gbk &needle, const Gbk &value, bool all)
{
    // Many places of one reference: one pass instead of a search from the
    // start for each. Once a run has been stopped, each reference is
    // replaced once, as below.
    if (!all && n > 1 && !m_stopped) {
        replaceInOrder(w, needle, QList<FirstReplacement>(n, {needle, value}));
        return;
    }
    for (qsizetype i = 0; i < n; ++i) {
        replace(w, needle, value, all);
        // Nothing left to replace: the later rounds would find nothing. A
        // value that holds the reference itself keeps it in the text, and
        // each round (every occurrence at once under the same order)
        // replaces it again.
        if (m_stopped || text::find(w, needle) < 0)
            break;
    }
}

void VariableSteps::removeLeftovers(Gbk &w, const Gbk &snapshot, const Gbk &open, const Gbk &close, bool all)
{
    const QList<Gbk> leftovers = findDelimited(snapshot, open, close);
    if (all) {
        for (const Gbk &leftover : leftovers)
            replace(w, leftover, {}, all);
        return;
    }
    QList<FirstReplacement> removals;
    removals.reserve(leftovers.size());
    for (const Gbk &leftover : leftovers)
        removals.append({leftover, {}});
    replaceInOrder(w, open, removals);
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
    for (const Gbk &tag : tags) {
        eventsBeforeStep();
        values.append(pick(m_cause, tag));
        appendValue(values.back());
        if (all)
            replace(w, tag, values.back(), all);
        else
            replacements.append({tag, values.back()});
    }
    replaceInOrder(w, '@' + number, replacements);
    if (tags.isEmpty())
        return;
    const Gbk prefix = '%' + number + '%';
    // A snapshot without the prefix holds no reference: the picks are made
    // all the same, so that a seeded run draws the same numbers either way.
    const bool hasReferences = text::find(snapshot, prefix) >= 0;
    const QHash<Gbk, qsizetype> counts = hasReferences ? countReferences(snapshot, prefix) : QHash<Gbk, qsizetype>();
    for (qsizetype k = 1; k <= values.size(); ++k) {
        eventsBeforeStep();
        for (int m = 1; m <= kReferences; ++m) {
            const Gbk mk = '=' + Gbk::number(m) + "-%";
            const Gbk value = pick(m_results, prefix + values[k - 1] + mk);
            if (hasReferences) {
                const Gbk reference = prefix + Gbk::number(k) + mk;
                replaceEach(w, counts.value(reference), reference, value, all);
            }
        }
    }
    removeLeftovers(w, snapshot, prefix, "-%", all);
}

void VariableSteps::increment(Gbk &w)
{
    const Gbk snapshot = w;
    const qsizetype n = occurrences(snapshot, kIncrementTag);
    listTags(QList<Gbk>(n, kIncrementTag));
    clearValues();
    QList<Gbk> values;
    QList<FirstReplacement> replacements;
    for (qsizetype k = 0; k < n; ++k) {
        eventsBeforeStep();
        values.append(pick(m_cause, kIncrementTag));
        appendValue(values.back());
        replacements.append({kIncrementTag, values.back()});
    }
    replaceInOrder(w, kIncrementTag, replacements);
    if (values.isEmpty())
        return;
    const Gbk prefix = QByteArrayLiteral("%00%");
    Gbk counter = values.back();
    const QHash<Gbk, qsizetype> counts = countReferences(snapshot, prefix);
    for (qsizetype k = 1; k <= values.size(); ++k) {
        for (int l = 1; l <= kReferences; ++l) {
            const Gbk lk = '=' + Gbk::number(l) + "-%";
            const Gbk drawn = pick(m_results, prefix + values[k - 1] + lk);
            const Gbk step = drawn.isEmpty() ? Gbk("1") : drawn;
            const Gbk reference = prefix + Gbk::number(k) + lk;
            const qsizetype count = counts.value(reference);
            for (qsizetype i = 0; i < count; ++i) {
                counter = addToCounter(counter, step);
                replace(w, reference, counter);
            }
        }
    }
    // Counter references that no tag serves (k beyond the tags, l beyond
    // 25) go as the leftovers of the other variables do.
    removeLeftovers(w, snapshot, prefix, "-%");
}

void VariableSteps::computed(Gbk &w)
{
    const Gbk snapshot = w;
    const QList<Gbk> tags = findDelimited(snapshot, kComputedOpen, "-@");
    QList<Gbk> expressions;
    for (const Gbk &tag : tags)
        expressions.append(tag.mid(kComputedOpen.size(), tag.size() - kComputedOpen.size() - 2));
    listTags(expressions);
    for (qsizetype j = 0; j < tags.size(); ++j)
        replace(w, tags[j], expressions[j]);
    if (tags.isEmpty())
        return;
    const Gbk prefix = '%' + kComputedOpen.mid(1) + '%';
    const QHash<Gbk, qsizetype> counts = countReferences(snapshot, prefix);
    for (qsizetype j = 1; j <= expressions.size(); ++j) {
        const Gbk reference = prefix + Gbk::number(j) + "=0-%";
        replaceEach(w, counts.value(reference), reference, expressions[j - 1]);
    }
    for (qsizetype k = 1; k <= expressions.size(); ++k) {
        // An expression that had to be stopped would only be stopped again,
        // a second each time: its other references get the empty text at
        // once.
        bool stoppedOnce = false;
        for (int l = 1; l <= kReferences; ++l) {
            const Gbk reference = prefix + Gbk::number(k) + '=' + Gbk::number(l) + "-%";
            const qsizetype count = counts.value(reference);
            if (count == 0)
                continue;
            eventsBeforeStep();
            Gbk value;
            if (!stoppedOnce) {
                ExpressionEvaluator::Outcome outcome;
                value = ExpressionEvaluator::shared().evaluate(expressions[k - 1], &outcome);
                stoppedOnce = outcome == ExpressionEvaluator::Outcome::Stopped;
            }
            replaceEach(w, count, reference, value);
        }
    }
    removeLeftovers(w, snapshot, prefix, "-%");
}

void VariableSteps::dependent(Gbk &w)
{
    const Gbk snapshot = w;
    const QList<Gbk> words = wordList(m_runDir, m_cause, kDependentList);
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
    const bool hasReferences = text::find(snapshot, prefix) >= 0;
    const QHash<Gbk, qsizetype> counts = hasReferences ? countReferences(snapshot, prefix) : QHash<Gbk, qsizetype>();
    for (qsizetype i = 1; i <= entries.size(); ++i) {
        eventsBeforeStep();
        for (int j = 1; j <= kReferences; ++j) {
            const Gbk jk = '=' + Gbk::number(j) + "-%";
            const Gbk value = pick(m_results, prefix + entries[i - 1] + jk);
            if (hasReferences) {
                const Gbk reference = prefix + Gbk::number(i) + jk;
                replaceEach(w, counts.value(reference), reference, value);
            }
        }
    }
    removeLeftovers(w, snapshot, prefix, "-%");
}

Gbk VariableSteps::substitution(Gbk &w)
{
    const Gbk snapshot = w;
    const QList<Gbk> words = wordList(m_runDir, m_cause, kSubstituteList);
    listTags(words);
    const Gbk prefix = '%' + kSubstituteList.mid(2, 4) + '%';
    for (const Gbk &word : words) {
        const qsizetype count = occurrences(snapshot, word);
        const Gbk list = prefix + word + "=0-%";
        for (qsizetype i = 0; i < count; ++i) {
            eventsBeforeStep();
            const Gbk value = pick(m_results, list);
            // Once the word is gone from the text, the remaining rounds of
            // this draw find nothing.
            for (qsizetype r = 0; r < count && !m_stopped; ++r) {
                const qsizetype at = text::find(w, word);
                if (at < 0)
                    break;
                replace(w, word, value);
            }
            if (m_stopped)
                break;
        }
    }
    return snapshot;
}

void VariableSteps::closingCleanUp(Gbk &w, const Gbk &snapshot)
{
    for (const Gbk &marker : {kComputedOpen, Gbk("-@")}) {
        const qsizetype count = occurrences(snapshot, marker);
        // Removing never makes the text longer: no size bound applies.
        if (replaceFirstInOrder(w, marker, QList<FirstReplacement>(count, {marker, {}}), w.size(), nullptr))
            continue;
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype at = text::find(w, marker);
            if (at < 0)
                break;
            w.remove(at, marker.size());
        }
    }
}

} // namespace wensi::templates
