#pragma once

#include "common/gbk.h"

#include <QHash>
#include <QList>

#include <memory>
#include <unordered_map>
#include <vector>

namespace wensi::templates {

class TagReplacer;

// The references of a variable step (prefix + k + "=" + m + "-%", the prefix
// beginning with "%") and the leftovers removed after them, replaced in the
// working text one after another exactly as a search of the whole text would
// find them, in time that follows the text and the replacements rather than
// their product.
//
// When the working text holds the stretches of the snapshot (prefix to
// "-%") and no other "%", each stretch holds no "%" but those of its prefix
// and its end, and no value holds one, every occurrence of a reference or
// leftover is one of those stretches at every step, and no replacement makes
// or breaks another: each stretch is then given its value in place, and the
// text is copied once at the end. Otherwise the text goes to a TagReplacer
// with the marker "%", a byte that begins no multi-byte character, so that
// its byte occurrences are those a search on whole characters finds.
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
    bool any() const { return !m_leftovers.empty(); }
    // How often the reference occurs in the snapshot.
    qsizetype count(const Gbk &reference) const;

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
    // The stretches in place: false when the text does not keep them.
    bool inPlace(const Gbk &prefix);
    // The replacements from here on made by a TagReplacer over text.
    void handOver(const Gbk &text);
    bool occurs(const Gbk &needle);
    // The first occurrence, or every one, given the value; false when the
    // text would grow beyond the bound.
    bool replace(const Gbk &needle, const Gbk &value, bool all);
    struct Places;
    // The next n places take the value; each changes the size by change.
    void give(Places &places, qsizetype n, const Gbk &value, qsizetype change);

    struct Stretch
    {
        qsizetype at = 0;
        qsizetype size = 0;
        int value = -1; // into m_values; -1: as it is
    };
    struct Places
    {
        std::vector<quint32> stretches; // in text order
        size_t next = 0;                 // the first still there
    };
    struct ViewHash
    {
        size_t operator()(QByteArrayView v) const noexcept;
    };

    const Gbk m_text;
    const Gbk m_snapshot;
    const Gbk m_prefix;
    Gbk m_handed; // the text the replacer works on
    struct Span
    {
        qsizetype at = 0;
        qsizetype size = 0;
    };
    QByteArrayView leftover(const Span &span) const { return QByteArrayView(m_snapshot).sliced(span.at, span.size); }
    std::vector<Span> m_leftovers; // in the snapshot, in order
    QHash<Gbk, qsizetype> m_counts;
    std::unique_ptr<TagReplacer> m_replacer;
    std::vector<Stretch> m_stretches;
    std::unordered_map<QByteArrayView, Places, ViewHash> m_places;
    std::vector<Gbk> m_values;
    qsizetype m_size = 0;
    const qsizetype m_maxSize;
    bool *m_stopped;
};

} // namespace wensi::templates
