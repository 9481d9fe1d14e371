#pragma once

#include "corpus.h"

namespace wensi::assist {

// The lookup of the collection page over a whole category, written to a
// file descriptor as it is found: the same lines, in the same order, as
// loading the category and scanning the buffer would list. Each file is
// mapped, not copied; the lines go out in large writes. False when a write
// failed.
bool grepCategory(const Corpus &corpus, const Gbk &category, QByteArrayView key, int fd);

} // namespace wensi::assist
