#include "tagpass.h"

#include "tagscan.h"
#include "tagsources.h"

#include "common/events.h"
#include "common/random.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <cstring>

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
        const qsizetype len = unitLength(key, i);
        if (len == 1 && key[i] >= 'A' && key[i] <= 'Z')
            key[i] = char(key[i] - 'A' + 'a');
        i += len;
    }
    return key;
}

// Every value the tag could give, for a 乱序 draw that ran out of luck.
QList<Gbk> allValues(const RunDir &runDir, const Gbk &tag, const Gbk &listFolder)
{
    QList<Gbk> values;
    if (kindOf(tag) == TagKind::DigitRange) {
        const int a = tag[1] - '0';
        const int b = tag[2] - '0';
        for (int d = std::min(a, b); d <= std::max(a, b); ++d)
            values.append(Gbk::number(d));
        return values;
    }
    if (!isSafeName(tag))
        return values;
    const Gbk content = readCached(runDir.path(listFolder + tag + ".m")).value_or(Gbk());
    const qint64 n = std::min<qint64>(listCount(content, tag), 100000);
    for (qint64 k = 1; k <= n; ++k)
        values.append(listValue(content, tag, k));
    return values;
}

Gbk distinctValue(const RunDir &runDir, const Gbk &tag, const Gbk &listFolder, QSet<Gbk> &used)
{
    Gbk v = tagValue(runDir, tag, listFolder);
    for (int draw = 1; draw < kMaxDistinctDraws && !v.isEmpty() && used.contains(usedKey(v)); ++draw)
        v = tagValue(runDir, tag, listFolder);
    if (!v.isEmpty() && used.contains(usedKey(v))) {
        QList<Gbk> fresh;
        for (const Gbk &candidate : allValues(runDir, tag, listFolder)) {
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

// Applies the replacements of one pass: value i replaces the first
// occurrence of tag i still present in the text (every occurrence when all
// is set), in order. The result is that of doing so on the whole text step
// by step; the common case, where no value brings in a marker, is done in
// one sweep that copies each byte once.
class Replacer
{
public:
    Replacer(const Gbk &snapshot, char marker)
        : m_snapshot(snapshot)
        , m_marker(marker)
    {
        m_out.reserve(snapshot.size());
    }

    void replace(const Gbk &tag, const Gbk &value, bool all)
    {
        if (!m_slow && all)
            enterSlow();
        if (!m_slow) {
            const qsizetype at = find(m_snapshot, tag, m_rest);
            if (at < 0)
                return;
            // Nothing before the occurrence holds a marker, so the text
            // between it and the previous one is plain and moves to out.
            m_out.append(m_snapshot.constData() + m_rest, at - m_rest);
            m_out.append(value);
            m_rest = at + tag.size();
            if (value.contains(m_marker))
                enterSlow();
            return;
        }
        if (all) {
            Gbk result;
            result.reserve(m_text.size());
            result.append(m_text.constData(), m_from);
            qsizetype copied = m_from;
            for (qsizetype at = find(m_text, tag, m_from); at >= 0; at = find(m_text, tag, at + tag.size())) {
                result.append(m_text.constData() + copied, at - copied);
                result.append(value);
                copied = at + tag.size();
            }
            if (copied == m_from && result.size() == m_from)
                return; // no occurrence
            result.append(m_text.constData() + copied, m_text.size() - copied);
            m_text = std::move(result);
        } else {
            const qsizetype at = find(m_text, tag, m_from);
            if (at < 0)
                return;
            m_text.replace(at, tag.size(), value);
        }
        advanceFrom();
    }

    Gbk result()
    {
        if (m_slow)
            return m_text;
        m_out.append(m_snapshot.constData() + m_rest, m_snapshot.size() - m_rest);
        return m_out;
    }

private:
    // The tag begins with the marker, which never sits inside a character,
    // so a byte search finds whole characters only.
    static qsizetype find(const Gbk &hay, const Gbk &needle, qsizetype from)
    {
        if (from > hay.size())
            return -1;
        const void *hit =
            memmem(hay.constData() + from, size_t(hay.size() - from), needle.constData(), size_t(needle.size()));
        return hit ? static_cast<const char *>(hit) - hay.constData() : -1;
    }

    void enterSlow()
    {
        m_out.append(m_snapshot.constData() + m_rest, m_snapshot.size() - m_rest);
        m_text = std::move(m_out);
        m_slow = true;
        m_from = 0;
        advanceFrom();
    }

    // No occurrence can start before the first marker.
    void advanceFrom()
    {
        const qsizetype at = m_text.indexOf(m_marker, m_from);
        m_from = at < 0 ? m_text.size() : at;
    }

    const Gbk &m_snapshot;
    const char m_marker;
    bool m_slow = false;
    Gbk m_out;            // fast: the finished part, free of markers
    qsizetype m_rest = 0; // fast: where the untouched snapshot resumes
    Gbk m_text;           // slow: the whole text
    qsizetype m_from = 0; // slow: the first marker of m_text
};

// Lets pending events run before a tag, at most every few milliseconds: a
// poll per tag would cost as much as the pick itself, and the window
// repaints just as well.
class EventPacer
{
public:
    void beforeStep()
    {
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

Gbk tagPass(const RunDir &runDir, const Gbk &text, const TagPassOptions &options)
{
    const QList<Gbk> tags = findTags(text, kTagMarker);
    if (options.listTags)
        options.listTags(tags);
    const bool distinct = options.mode == OrderMode::Distinct && options.keepsUsedValues;
    QSet<Gbk> used;
    Replacer replacer(text, kTagMarker);
    EventPacer events;
    for (const Gbk &tag : tags) {
        events.beforeStep();
        const TagKind kind = kindOf(tag);
        const bool takesPart = kind == TagKind::DigitRange || kind == TagKind::List;
        const Gbk value = distinct && takesPart ? distinctValue(runDir, tag, options.listFolder, used)
                                                : tagValue(runDir, tag, options.listFolder);
        replacer.replace(tag, value, options.mode == OrderMode::Same);
    }
    if (options.keepsUsedValues)
        QFile::remove(runDir.path(kUsedValuesFile));
    return replacer.result();
}

Gbk tagPasses(const RunDir &runDir, const Gbk &text, const TagPassOptions &options, int passes,
              const std::function<void(int, const Gbk &)> &afterPass)
{
    Gbk result = text;
    for (int j = 1; j <= passes; ++j) {
        result = tagPass(runDir, result, options);
        if (afterPass)
            afterPass(j, result);
    }
    return result;
}

Gbk categoryFolderOf(const Gbk &packFolderName)
{
    return "\\moban\\m\\" + packFolderName + "\\fen\\";
}

Gbk categoryExpansion(const RunDir &runDir, const Gbk &templateText, const CategoryOptions &options)
{
    Gbk text = templateText;
    EventPacer events;
    for (int level = 0; level < options.depth; ++level) {
        const QList<Gbk> tags = findTags(text, kCategoryMarker);
        Replacer replacer(text, kCategoryMarker);
        for (const Gbk &tag : tags) {
            events.beforeStep();
            replacer.replace(tag, listPick(runDir, options.categoryFolder, tag), options.sameOrder);
        }
        text = replacer.result();
    }
    return text;
}

} // namespace wensi::templates
