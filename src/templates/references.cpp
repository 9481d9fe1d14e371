#include "references.h"

#include "replaceinorder.h"
#include "tagreplacer.h"
#include "variables.h"

namespace wensi::templates {

StepReferences::StepReferences(const Gbk &w, const Gbk &snapshot, const Gbk &prefix, qsizetype maxSize, bool *stopped)
    : m_text(w)
    , m_maxSize(maxSize)
    , m_stopped(stopped)
{
    m_leftovers = findDelimited(snapshot, prefix, "-%");
    if (m_leftovers.isEmpty())
        return;
    m_counts = countReferences(snapshot, prefix);
    // A reference may lie inside a longer leftover: it is asked for too.
    QList<Gbk> tags = m_leftovers;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        tags.append(it.key());
    m_replacer = std::make_unique<TagReplacer>(m_text, '%', tags, TagReplacer::Order::Any);
}

StepReferences::~StepReferences() = default;

void StepReferences::replaceEach(qsizetype n, const Gbk &reference, const Gbk &value, bool all)
{
    if (!m_replacer)
        return;
    // A replacement too long once is too long again: the same value in a
    // text of the same length.
    for (qsizetype i = 0; i < n && m_replacer->occurs(reference); ++i) {
        if (!m_replacer->replace(reference, value, all, m_maxSize))
            *m_stopped = true;
        // Every occurrence at once leaves the reference only where a value
        // brought it back, and each round replaces it again.
        if (*m_stopped)
            break;
    }
}

void StepReferences::replaceFirst(const Gbk &reference, const Gbk &value)
{
    if (m_replacer && !m_replacer->replace(reference, value, false, m_maxSize))
        *m_stopped = true;
}

void StepReferences::removeLeftovers(bool all)
{
    if (!m_replacer)
        return;
    for (const Gbk &leftover : std::as_const(m_leftovers))
        m_replacer->replace(leftover, {}, all, m_maxSize);
}

Gbk StepReferences::result() const
{
    return m_replacer ? m_replacer->result() : m_text;
}

} // namespace wensi::templates
