#pragma once

#include "common/gbk.h"

namespace wensi::test {

// GBK bytes of a text written in the test source: g(u"天下").
inline Gbk g(const char16_t *s)
{
    return encode(QString::fromUtf16(s));
}

} // namespace wensi::test
