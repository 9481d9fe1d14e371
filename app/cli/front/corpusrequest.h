#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wensi::front {

// A lookup in the collection that the front end serves itself: the corpus
// files of the category, by their paths on disk in the order the program
// lists them, and the key as GBK bytes.
struct CorpusRequest
{
    std::vector<std::string> files;
    std::string key;
};

// The request of "corpus grep [--run-dir DIR] CATEGORY KEY" (--run-dir
// anywhere after the verb) when the front end reads it exactly as the
// program does: a run directory given, the category folder there, and every
// argument, the working folder and every corpus file name plain UTF-8 (see
// utf8gbk.h), the category a single folder name. Nothing for any other
// arguments; the program then takes them, reports what is wrong, or lists
// the lines its own way.
std::optional<CorpusRequest> corpusRequest(int argc, char **argv);

} // namespace wensi::front
