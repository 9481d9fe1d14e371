#pragma once

#include "corpus.h"

namespace wensi::assist {

// The lookup of the collection page over a whole category, written to a
// file descriptor as it is found: the same lines, in the same order, as
// loading the category and scanning the buffer would list
// (plain::grepFiles, which the command-line front end runs as well). False
// when a write failed.
bool grepCategory(const Corpus &corpus, const Gbk &category, QByteArrayView key, int fd);

} // namespace wensi::assist
