#pragma once

// The line filter of the typing monitor and the collection page, in plain
// C++: the window's lookup (through LineScan, corpus.h) and the
// command-line front end, which starts without Qt, run this one
// implementation, so the two cannot list different lines.
namespace wensi::plain {

using LineSink = void (*)(void *context, const char *line, long long length);

// The lines of text (which starts a line: a file, a piece of whole lines,
// one line of a buffer) from at on that hold the key on whole characters,
// each handed to sink with its line end ("\r\n", or "\n" in a file written
// on this system), at most maxLines of them. A key that reaches into a line
// end belongs to no line. at moves past the last line handed on, or to the
// end of the text; returns how many lines were handed on. An empty key
// hands on nothing.
long long scanLines(const char *text, long long size, const char *key, long long keySize, long long &at,
                    long long maxLines, LineSink sink, void *context);

} // namespace wensi::plain
