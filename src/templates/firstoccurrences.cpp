#include "firstoccurrences.h"

#include "replaceinorder.h"

#include "common/gbktext.h"

#include <array>
#include <cstring>

namespace wensi::templates {

FirstOccurrences::FirstOccurrences(const Gbk &text, const Gbk &needle)
    : m_text(text)
    , m_needle(needle)
{
    // A needle that leaves a character open could take a byte of what
    // follows it: the front would not keep the character boundaries.
    if (needle.isEmpty() || !endsOnWholeCharacter(needle))
        m_whole = true;
}

bool FirstOccurrences::mayForm(const Gbk &value, qsizetype at) const
{
    // The bytes that an occurrence through the value could take: the last
    // needle-size - 1 of the front, the value, and as many after the
    // replaced occurrence. A raw byte match there is enough to refuse; it
    // may not lie on whole characters, but that is rare.
    const qsizetype edge = m_needle.size() - 1;
    const qsizetype frontSize = m_out.size() + (at - m_pos);
    const qsizetype beforeSize = std::min(frontSize, edge);
    const qsizetype after = at + m_needle.size();
    const qsizetype afterSize = std::min(m_text.size() - after, edge);
    const qsizetype size = beforeSize + value.size() + afterSize;
    std::array<char, 256> local;
    Gbk large;
    char *join = local.data();
    if (size > qsizetype(local.size())) {
        large.resize(size);
        join = large.data();
    }
    // The bytes before come from the front: the gap of the text before the
    // occurrence, and before that the finished part.
    const qsizetype fromGap = std::min(beforeSize, at - m_pos);
    const qsizetype fromOut = beforeSize - fromGap;
    std::memcpy(join, m_out.constData() + m_out.size() - fromOut, size_t(fromOut));
    std::memcpy(join + fromOut, m_text.constData() + at - fromGap, size_t(fromGap));
    std::memcpy(join + beforeSize, value.constData(), size_t(value.size()));
    std::memcpy(join + beforeSize + value.size(), m_text.constData() + after, size_t(afterSize));
    // The join is a few bytes: a plain look at each start is quicker than
    // setting a search up.
    const qsizetype starts = std::min(beforeSize + value.size(), size - m_needle.size() + 1);
    const char first = m_needle[0];
    for (qsizetype i = 0; i < starts; ++i) {
        if (join[i] == first && std::memcmp(join + i, m_needle.constData(), size_t(m_needle.size())) == 0)
            return true;
    }
    return false;
}

void FirstOccurrences::putTogether()
{
    m_out.append(QByteArrayView(m_text).sliced(m_pos));
    m_text = m_out;
    m_out = Gbk();
    m_pos = 0;
    m_whole = true;
}

FirstOccurrences::Outcome FirstOccurrences::replaceFirst(const Gbk &value, qsizetype maxSize)
{
    if (m_gone)
        return Outcome::Missing;
    if (!m_whole) {
        const qsizetype at = text::find(m_text, m_needle, m_pos);
        if (at < 0) {
            m_gone = true;
            return Outcome::Missing;
        }
        if (size() - m_needle.size() + value.size() > maxSize)
            return Outcome::TooLong;
        if (endsOnWholeCharacter(value) && !mayForm(value, at)) {
            m_out.append(m_text.constData() + m_pos, at - m_pos);
            m_out.append(value);
            m_pos = at + m_needle.size();
            return Outcome::Replaced;
        }
        putTogether();
    }
    const qsizetype at = text::find(m_text, m_needle);
    if (at < 0) {
        m_gone = true;
        return Outcome::Missing;
    }
    if (m_text.size() - m_needle.size() + value.size() > maxSize)
        return Outcome::TooLong;
    m_text.replace(at, m_needle.size(), value);
    return Outcome::Replaced;
}

Gbk FirstOccurrences::result() const
{
    if (m_whole)
        return m_text;
    Gbk out;
    out.reserve(size());
    out.append(m_out);
    out.append(QByteArrayView(m_text).sliced(m_pos));
    return out;
}

} // namespace wensi::templates
