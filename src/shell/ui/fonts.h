#pragma once

namespace wensi::shell {

// Maps "宋体" and the other font names the program uses to installed CJK
// faces of the same style, so that no Chinese text renders as boxes.
void installFontSubstitutes();

} // namespace wensi::shell
