#pragma once

// Opening a data file as the program reads every one, in plain C++ for the
// command-line front end as well.
namespace wensi::plain {

// No file the program reads comes near this size; a chapter of a few
// megabytes is long. Anything larger is refused before it is read.
constexpr long long kMaxReadSize = 256LL * 1024 * 1024;

// A regular file opened for reading: a link is followed, and only a regular
// file within the read limit is opened (a device, a pipe or a folder never
// is, and a named pipe put in the file's place meanwhile does not hold the
// open). fd is -1 when the file is left out; size is its size at opening.
struct RegularFile
{
    explicit RegularFile(const char *nativePath);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    // Reads the file into room, up to its size at opening or roomSize;
    // returns the number of bytes read (0 for a read that failed).
    long long readInto(char *room, long long roomSize) const;

    int fd = -1;
    long long size = 0;
};

} // namespace wensi::plain
