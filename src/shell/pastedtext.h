#pragma once

#include <QString>

namespace wensi::shell {

// Text pasted or dropped into the chapter, made plain: the characters a
// rich-text copy carries for its structure (U+FDD0 and U+FDD1 around
// tables and frames, U+FFFC for an image or other object) are left out,
// a no-break space becomes a plain space, and "\r\n", a lone "\r" and the
// Unicode line and paragraph separators become "\n", the editor's
// paragraph break. Everything else is kept as it is.
QString plainPastedText(const QString &text);

} // namespace wensi::shell
