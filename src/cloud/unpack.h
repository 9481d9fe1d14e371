#pragma once

#include <QString>

#include <atomic>
#include <functional>

namespace wensi::cloud {

struct UnpackLimits
{
    qint64 totalBytes = qint64(256) * 1024 * 1024; // all entries together
    int entries = 20000;
    // Set by another thread to stop between two blocks of 64 KiB.
    const std::atomic_bool *cancelled = nullptr;
};

enum class UnpackOutcome { Done, NotAnArchive, TooLarge, Cancelled };

struct UnpackResult
{
    UnpackOutcome outcome = UnpackOutcome::NotAnArchive;
    int written = 0; // files written
    int refused = 0; // entries that would leave the folder, links, odd names
};

// Unpacks the ZIP archive at archive into folder (which exists). Entry
// names are GBK bytes as stored, or UTF-8 where the entry says so (the flag
// of bit 11), "/" or "\" separating folders; an entry
// whose path would leave folder (absolute, "..", a drive), a link, or one
// that is neither file nor folder is refused. An archive whose entries
// would expand beyond the limits writes nothing; one cancelled keeps the
// entries written before. progress(done, total) is
// called after each entry.
UnpackResult unpackArchive(const QString &archive, const QString &folder, const UnpackLimits &limits = {},
                           const std::function<void(int, int)> &progress = {});

} // namespace wensi::cloud
