#pragma once

#include "common/gbk.h"

namespace wensi::templates {

// The first occurrence of one needle, on whole characters, replaced again
// and again, as a search from the start of the working text finds it each
// time, in one pass over the text: the text is a finished front, which holds
// no occurrence, followed by the rest of the text as it was. Each search
// resumes where the last replacement ended.
//
// The front stays free of occurrences while no value holds the needle and no
// value forms it with the bytes on either side; a value that might, or one
// that leaves a character open at its end, puts the text together, and from
// then on each replacement searches the whole text.
class FirstOccurrences
{
public:
    enum class Outcome {
        Replaced,
        Missing, // the needle no longer occurs; the text is unchanged
        TooLong, // the text would grow beyond maxSize; the text is unchanged
    };

    FirstOccurrences(const Gbk &text, const Gbk &needle);

    Outcome replaceFirst(const Gbk &value, qsizetype maxSize);

    qsizetype size() const { return m_whole ? m_text.size() : m_out.size() + m_text.size() - m_pos; }
    Gbk result() const;

private:
    void putTogether();
    bool mayForm(const Gbk &value, qsizetype at) const;

    Gbk m_text; // the text as it was; once put together, the whole text
    const Gbk m_needle;
    Gbk m_out;
    qsizetype m_pos = 0;
    bool m_whole = false;
    // Known to be gone: nothing can bring it back without a replacement.
    bool m_gone = false;
};

} // namespace wensi::templates
