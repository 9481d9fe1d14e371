#pragma once

#include <string>
#include <vector>

namespace wensi::plain {

// The lookup of the collection page over the files of a category, given by
// their paths on disk in list order, written to a file descriptor as it is
// found: the same lines, in the same order, as loading the files into the
// collection buffer ("\r\n" + file 1 + "\r\n" + file 2 ...) and running the
// line filter over it would list. Each file is read as any data file is
// (regularfile.h) and up to its first zero byte; the lines go out in large
// writes. False when a write failed.
bool grepFiles(const std::vector<std::string> &paths, const char *key, long long keySize, int fd);

} // namespace wensi::plain
