/*
 * Builds the sorted table of reversed tags that match() narrows byte by byte.
 */
#include "tagendings.h"

namespace wensi::templates {

TagEndings::TagEndings(const QList<Gbk> &tags)
{
    m_keys.reserve(size_t(tags.size()));
    for (int id = 0; id < tags.size(); ++id) {
        const Gbk &tag = tags[id];
        // Tags must not be empty: "abM" gives the key "ba".
        Gbk key(tag.size() - 1, Qt::Uninitialized);
        std::reverse_copy(tag.cbegin(), tag.cend() - 1, key.begin());
        m_keys.push_back({key, id});
    }
    // Bytes must sort unsigned, as match() compares them; signed, GBK bytes from 0x80 up would
    // come first and break its binary searches.
    std::sort(m_keys.begin(), m_keys.end(), [](const Key &a, const Key &b) {
        return std::lexicographical_compare(a.key.cbegin(), a.key.cend(), b.key.cbegin(), b.key.cend(),
                                            [](char x, char y) { return uchar(x) < uchar(y); });
    });
}

} // namespace wensi::templates
