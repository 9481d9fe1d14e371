#pragma once

#include "common/gbk.h"

#include <QHash>
#include <QList>

#include <memory>
#include <unordered_map>
#include <vector>

namespace wensi::templates {

class SegmentChain;
class TagEndings;

// Carries out the replacements of one tag pass (or one category level, or
// the references of a variable step) over a snapshot of the text:
// replace(tag, value, all) replaces the first occurrence of the tag still
// present in the text, or every occurrence from left to right without
// overlap when all is set, exactly as a replacement in the whole text would,
// step after step. Tags begin with the marker and end with "-" + marker,
// which they hold nowhere else; occurrences are byte strings (the callers'
// markers begin no multi-byte character, or they make sure of it).
//
// The text is never rewritten whole, so a pass costs time in proportion to
// the text and the values it inserts. While no value holds a marker and no
// replacement is for every occurrence, each tag is met in place in the
// snapshot and the result is copied once, front to back (tags asked for in
// the order of the text, as a pass asks for them). Replacements of every
// occurrence (同序) asked for tag by tag in the order of the text are copied
// front to back as well, each place taking the value its tag was given first,
// while the text and the values keep every occurrence where the snapshot has
// its tags (see sameInOrder); when they stop doing so, the replacements made
// so far are made again on the chain. Otherwise the text
// becomes a chain of segments cut between the two bytes of every closing
// pair ("-&"): a tag holds its closing pair at its end only, so an
// occurrence always ends at such a cut, each segment knows the tags that can
// end with it, and a replacement rebuilds only the segments it touches. The
// segments that lie inside the snapshot or inside a value stay a block
// described once for those bytes until a replacement reaches into them.
class TagReplacer
{
public:
    // How the tags will be asked for.
    enum class Order {
        OfText, // each tag's first occurrence in the snapshot after the last
        Any,
    };
    // tags: the tags that will be asked for (those found in the snapshot).
    // The snapshot must outlive the replacer.
    TagReplacer(const Gbk &snapshot, char marker, const QList<Gbk> &tags, Order order = Order::OfText);
    ~TagReplacer();
    TagReplacer(const TagReplacer &) = delete;
    TagReplacer &operator=(const TagReplacer &) = delete;

    // False, with the text unchanged, when the replacement would make the
    // text longer than maxSize bytes. A tag that does not occur changes
    // nothing; a tag that was not among the tags given may be missed.
    bool replace(const Gbk &tag, const Gbk &value, bool all, qsizetype maxSize);
    // Whether the tag (one of those given) occurs in the text now.
    bool occurs(const Gbk &tag);

    // The length of the text now.
    Gbk result();

private:
    // A replacement of every occurrence made front to back, or false when
    // the text may hold occurrences elsewhere than at the tags of the
    // snapshot met so far.
    bool sameInOrder(const Gbk &tag, const Gbk &value, qsizetype maxSize);
    // Leaves the front-to-back replacements of every occurrence: the chain
    // is made from the snapshot and they are made on it again, in order;
    // false when one of them no longer fits within maxSize.
    bool replaySame(qsizetype maxSize);
    qsizetype size() const;
    void toChain();

    const Gbk &m_snapshot;
    const char m_marker;
    QList<Gbk> m_tags;      // as given; by id once the chain is made
    QHash<Gbk, int> m_ids; // made with the chain
    // Front to back: the finished part, then the snapshot from m_rest on.
    Gbk m_out;
    qsizetype m_rest = 0;
    std::unique_ptr<TagEndings> m_endings;
    std::unique_ptr<SegmentChain> m_chain;

    // The front-to-back replacements of every occurrence: the first value
    // of each tag, the replacements asked for, and how far the text may
    // have grown at most.
    struct TagHash
    {
        size_t operator()(const Gbk &tag) const noexcept;
    };
    struct Asked
    {
        Gbk tag;
        Gbk value;
    };
    bool m_same = false;
    std::unordered_map<Gbk, Gbk, TagHash> m_sameValues;
    std::vector<Asked> m_asked;
    qsizetype m_mostGrowth = 0; // the largest growth of one tag's value so far
};

} // namespace wensi::templates
