#pragma once

#include <optional>
#include <string>
#include <string_view>

// The conversions of the program's text layer that the front end needs, in
// plain C++ over the same tables: a command-line argument (UTF-8) to GBK,
// and whether a name reads back as itself. Where the program would take a
// road of its own (bytes that are no UTF-8, a code point only the system's
// codec knows, the escapes of stray bytes, a byte order mark), these say
// nothing and the front end hands the arguments to the program.
namespace wensi::front {

// The GBK bytes the program's encode() gives the text a well-formed UTF-8
// argument decodes to; nothing where the program could decode or encode it
// otherwise.
std::optional<std::string> gbkOfUtf8(std::string_view utf8);

// Whether a name is well-formed UTF-8 that the program's decode(encode())
// gives back unchanged and whose characters all lie in the Basic
// Multilingual Plane (so that its bytes sort as the program sorts its
// UTF-16 form).
bool isPlainName(std::string_view utf8);

} // namespace wensi::front
