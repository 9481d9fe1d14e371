#include "pinyin.h"

#include "pinyintable.h"

namespace wensi {

Gbk pinyinOf(uchar lead, uchar trail)
{
    using namespace pinyintable;
    if (lead < kFirstLead || lead >= kFirstLead + kRows)
        return {};
    if (trail < kFirstTrail || trail >= kFirstTrail + kColumns)
        return {};
    return Gbk(kReadings[(lead - kFirstLead) * kColumns + (trail - kFirstTrail)]);
}

Gbk pinyinKey(const Gbk &text)
{
    Gbk key;
    // Two-byte units counted from the start of the text, as the libraries
    // that are keyed by pinyin expect.
    for (qsizetype at = 0; at + 1 < text.size(); at += 2)
        key += pinyinOf(uchar(text[at]), uchar(text[at + 1]));
    return key;
}

} // namespace wensi
