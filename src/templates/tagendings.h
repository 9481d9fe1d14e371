#pragma once

#include "common/gbk.h"

#include <QList>

#include <algorithm>
#include <vector>

namespace wensi::templates {

// The tags, each without its last byte and read backwards, sorted: walking a
// segment back from its end narrows the range of tags it can still end with,
// and a tag whose whole key was walked ends there.
class TagEndings
{
public:
    explicit TagEndings(const QList<Gbk> &tags);

    // next() gives the bytes from the end backwards, -1 when there are no
    // more; found(id) is told every tag they end with.
    template<typename Next, typename Found>
    void match(Next &&next, Found &&found) const
    {
        auto lo = m_keys.cbegin();
        auto hi = m_keys.cend();
        for (qsizetype depth = 0; lo != hi; ++depth) {
            // Shorter keys sort first, and keys are distinct: at most one
            // ends here.
            if (lo->key.size() == depth) {
                found(lo->id);
                if (++lo == hi)
                    return;
            }
            const int b = next();
            if (b < 0)
                return;
            lo = std::partition_point(lo, hi, [&](const Key &k) { return uchar(k.key[depth]) < b; });
            hi = std::partition_point(lo, hi, [&](const Key &k) { return uchar(k.key[depth]) == b; });
        }
    }

private:
    struct Key
    {
        Gbk key;
        int id;
    };
    std::vector<Key> m_keys;
};

} // namespace wensi::templates
