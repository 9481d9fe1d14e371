#pragma once

#include "common/gbk.h"

#include <QHash>
#include <QList>

#include <memory>

namespace wensi::templates {

class TagReplacer;

// The references of a variable step (prefix + k + "=" + m + "-%", the prefix
// beginning with "%") and the leftovers removed after them, replaced in the
// working text one after another exactly as a search of the whole text would
// find them, in time that follows the text and the replacements rather than
// their product: the text goes to a TagReplacer with the marker "%", a byte
// that begins no multi-byte character, so that its byte occurrences are
// those a search on whole characters finds.
class StepReferences
{
public:
    // w: the working text; snapshot: the text the step found its
    // references in. maxSize: the longest text a replacement may make; one
    // that would go beyond is not made and sets *stopped.
    StepReferences(const Gbk &w, const Gbk &snapshot, const Gbk &prefix, qsizetype maxSize, bool *stopped);
    ~StepReferences();
    StepReferences(const StepReferences &) = delete;
    StepReferences &operator=(const StepReferences &) = delete;

    // Whether the snapshot holds anything to replace or remove.
    bool any() const { return m_replacer != nullptr; }
    // How often the reference occurs in the snapshot.
    qsizetype count(const Gbk &reference) const { return m_counts.value(reference); }

    // The reference replaced n times (its count), the first occurrence each
    // time, or every occurrence at once (同序) each time while it is still
    // there. Once the step has been stopped, it is replaced once.
    void replaceEach(qsizetype n, const Gbk &reference, const Gbk &value, bool all = false);
    // The first occurrence of the reference, once.
    void replaceFirst(const Gbk &reference, const Gbk &value);
    // Every stretch from the prefix to "-%" in the snapshot, removed from
    // the text: its first occurrence, or every occurrence.
    void removeLeftovers(bool all = false);

    Gbk result() const;

private:
    const Gbk m_text;
    QList<Gbk> m_leftovers;
    QHash<Gbk, qsizetype> m_counts;
    std::unique_ptr<TagReplacer> m_replacer;
    const qsizetype m_maxSize;
    bool *m_stopped;
};

} // namespace wensi::templates
