#include "references.h"

#include "replaceinorder.h"
#include "tagreplacer.h"
#include "variables.h"

#include <algorithm>
#include <cstring>

namespace wensi::templates {

namespace {

// The first needle at or after from, -1 when there is none. The stretches
// of a step lie a few bytes apart: a look for the first byte and a compare
// cost less than setting a general search up each time. Needles begin with
// "%" or "-", which no multi-byte character holds, so a byte occurrence is
// one on whole characters.
qsizetype findNear(const char *data, qsizetype size, qsizetype from, QByteArrayView needle)
{
    const char first = needle[0];
    const qsizetype last = size - needle.size();
    while (from <= last) {
        const void *hit = std::memchr(data + from, first, size_t(last - from + 1));
        if (!hit)
            return -1;
        const qsizetype at = static_cast<const char *>(hit) - data;
        if (std::memcmp(data + at + 1, needle.data() + 1, size_t(needle.size() - 1)) == 0)
            return at;
        from = at + 1;
    }
    return -1;
}

} // namespace

StepReferences::StepReferences(const Gbk &w, const Gbk &snapshot, const Gbk &prefix, qsizetype maxSize, bool *stopped)
    : m_text(w)
    , m_snapshot(snapshot)
    , m_prefix(prefix)
    , m_maxSize(maxSize)
    , m_stopped(stopped)
{
    // The stretches as findDelimited finds them, kept as places in the
    // snapshot: a step may have tens of thousands.
    qsizetype from = 0;
    while (from < snapshot.size()) {
        const qsizetype start = findNear(snapshot.constData(), snapshot.size(), from, prefix);
        if (start < 0)
            break;
        const qsizetype end = findNear(snapshot.constData(), snapshot.size(), start + prefix.size(), "-%");
        if (end < 0)
            break;
        m_leftovers.push_back({start, end + 2 - start});
        from = end + 2;
    }
    if (m_leftovers.empty())
        return;
    if (!inPlace(prefix))
        handOver(m_text);
}

qsizetype StepReferences::count(const Gbk &reference) const
{
    if (m_replacer)
        return m_counts.value(reference);
    // With the stretches in place, the snapshot's references are its
    // stretches: none lies inside another, none outside them.
    const auto found = m_places.find(QByteArrayView(reference));
    return found == m_places.end() ? 0 : qsizetype(found->second.stretches.size());
}

void StepReferences::handOver(const Gbk &text)
{
    // The counts were those of the stretches until now.
    QHash<Gbk, qsizetype> counts = countReferences(m_snapshot, m_prefix);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        Q_ASSERT(m_places.empty() || count(it.key()) == it.value());
    m_counts = std::move(counts);
    m_handed = text;
    m_stretches.clear();
    m_places.clear();
    m_values.clear();
    // A reference may lie inside a longer leftover: it is asked for too.
    QList<Gbk> tags;
    for (const Span &leftover : m_leftovers)
        tags.append(m_snapshot.mid(leftover.at, leftover.size));
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        tags.append(it.key());
    m_replacer = std::make_unique<TagReplacer>(m_handed, '%', tags, TagReplacer::Order::Any);
}

StepReferences::~StepReferences() = default;

size_t StepReferences::ViewHash::operator()(QByteArrayView v) const noexcept
{
    size_t h = 14695981039346656037ull;
    for (const char c : v)
        h = (h ^ uchar(c)) * 1099511628211ull;
    return h;
}

bool StepReferences::inPlace(const Gbk &prefix)
{
    const char *data = m_text.constData();
    const qsizetype size = m_text.size();
    const qsizetype prefixMarks = std::count(prefix.cbegin(), prefix.cend(), '%');
    qsizetype marks = 0;
    qsizetype from = 0;
    while (from < size) {
        const qsizetype at = findNear(data, size, from, prefix);
        if (at < 0)
            break;
        const qsizetype after = at + prefix.size();
        const qsizetype close = findNear(data, size, after, "-%");
        if (close < 0)
            break;
        const qsizetype end = close + 2;
        const qsizetype index = qsizetype(m_stretches.size());
        // The same stretches as the snapshot, in the same order.
        if (index >= qsizetype(m_leftovers.size())
            || QByteArrayView(data + at, end - at) != leftover(m_leftovers[size_t(index)]))
            return false;
        m_stretches.push_back({at, end - at});
        marks += prefixMarks + 1;
        from = end;
    }
    // No "%" but those of the stretches' prefixes and ends: none inside a
    // stretch, none between them.
    if (m_stretches.size() != m_leftovers.size() || std::count(data, data + size, '%') != marks)
        return false;
    for (quint32 i = 0; i < m_stretches.size(); ++i)
        m_places[QByteArrayView(data + m_stretches[i].at, m_stretches[i].size)].stretches.push_back(i);
    m_size = size;
    return true;
}

bool StepReferences::occurs(const Gbk &needle)
{
    if (m_replacer)
        return m_replacer->occurs(needle);
    const auto found = m_places.find(QByteArrayView(needle));
    return found != m_places.end() && found->second.next < found->second.stretches.size();
}

bool StepReferences::replace(const Gbk &needle, const Gbk &value, bool all)
{
    if (m_replacer)
        return m_replacer->replace(needle, value, all, m_maxSize);
    if (value.contains('%')) {
        // From here on a value may make and break occurrences: the text as
        // it is now goes to the replacer, which takes over.
        handOver(result());
        return m_replacer->replace(needle, value, all, m_maxSize);
    }
    const auto found = m_places.find(QByteArrayView(needle));
    if (found == m_places.end() || found->second.next == found->second.stretches.size())
        return true;
    Places &places = found->second;
    const qsizetype n = all ? qsizetype(places.stretches.size() - places.next) : 1;
    if (m_size + n * (value.size() - needle.size()) > m_maxSize)
        return false;
    give(places, n, value, value.size() - needle.size());
    return true;
}

void StepReferences::give(Places &places, qsizetype n, const Gbk &value, qsizetype change)
{
    // One reference's places mostly take one value.
    if (m_values.empty() || m_values.back().constData() != value.constData()
        || m_values.back().size() != value.size())
        m_values.push_back(value);
    const int v = int(m_values.size() - 1);
    for (qsizetype i = 0; i < n; ++i)
        m_stretches[places.stretches[places.next++]].value = v;
    m_size += n * change;
}

void StepReferences::replaceEach(qsizetype n, const Gbk &reference, const Gbk &value, bool all)
{
    if (m_leftovers.empty())
        return;
    if (!m_replacer && !all && !value.contains('%')) {
        // The first n places still there, as many as fit.
        const auto found = m_places.find(QByteArrayView(reference));
        if (found == m_places.end())
            return;
        Places &places = found->second;
        const qsizetype change = value.size() - reference.size();
        qsizetype take = std::min(n, qsizetype(places.stretches.size() - places.next));
        // Once the step has been stopped, a reference is replaced once.
        if (*m_stopped)
            take = std::min<qsizetype>(take, 1);
        if (change > 0 && m_size + take * change > m_maxSize) {
            take = std::max<qsizetype>((m_maxSize - m_size) / change, 0);
            *m_stopped = true;
        }
        give(places, take, value, change);
        return;
    }
    // A replacement too long once is too long again: the same value in a
    // text of the same length.
    for (qsizetype i = 0; i < n && occurs(reference); ++i) {
        if (!replace(reference, value, all))
            *m_stopped = true;
        // Every occurrence at once leaves the reference only where a value
        // brought it back, and each round replaces it again.
        if (*m_stopped)
            break;
    }
}

void StepReferences::replaceFirst(const Gbk &reference, const Gbk &value)
{
    if (!m_leftovers.empty() && !replace(reference, value, false))
        *m_stopped = true;
}

void StepReferences::removeLeftovers(bool all)
{
    if (!m_replacer) {
        // The leftovers are the stretches, each text as often as it has
        // places: every place still there goes, first or all alike.
        for (auto &[text, places] : m_places)
            give(places, qsizetype(places.stretches.size() - places.next), {}, -text.size());
        return;
    }
    for (const Span &place : m_leftovers)
        replace(m_snapshot.mid(place.at, place.size), {}, all);
}

Gbk StepReferences::result() const
{
    if (m_replacer)
        return m_replacer->result();
    if (m_values.empty())
        return m_text;
    Gbk out;
    out.reserve(m_size);
    qsizetype from = 0;
    for (const Stretch &stretch : m_stretches) {
        if (stretch.value < 0)
            continue;
        out.append(m_text.constData() + from, stretch.at - from);
        out.append(m_values[size_t(stretch.value)]);
        from = stretch.at + stretch.size;
    }
    out.append(m_text.constData() + from, m_text.size() - from);
    return out;
}

} // namespace wensi::templates
