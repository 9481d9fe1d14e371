#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

// Reading UTF-8 in plain C++, shared by the program's native names and the
// command-line front end, which must read bytes the same way.
namespace wensi::plain {

// The code point of the well-formed UTF-8 sequence at pos and its length;
// length 0 where none starts (an overlong form, a surrogate, a stray or
// missing continuation byte, a cut sequence), as Qt reads such bytes as
// U+FFFD.
std::pair<char32_t, size_t> utf8At(std::string_view bytes, size_t pos);

} // namespace wensi::plain
