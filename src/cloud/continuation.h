#pragma once

#include "http.h"
#include "packs.h"

#include "common/gbk.h"
#include "common/rundir.h"

#include <QList>

#include <functional>

namespace wensi::cloud {

// Continuation packs on disk: run directory + "\tmp\" + pack + "\", one
// file per pinyin ("ta.txt"), lines (pinyin key) "::" (text).

// The lines of content that begin with key, each shown without "::" and
// without lowercase Latin letters, each followed by "\r\n" except the
// file's last line.
Gbk continuationLines(const Gbk &content, const Gbk &key);

// The folder of a pack, native; empty when pack would not name a single
// folder inside "\tmp\".
QString continuationFolder(const RunDir &runDir, const Gbk &pack);

// The sentences of pack for the character at the end of preceding (its
// last two bytes; a single-byte last character has no pinyin).
Gbk lookUpByCharacter(const RunDir &runDir, const Gbk &pack, const Gbk &character);
// The sentences that follow line: the file of the pinyin of its first two
// bytes, the key the pinyin key of the whole line.
Gbk lookUpNextSentences(const RunDir &runDir, const Gbk &pack, const Gbk &line);

enum class DownloadOutcome {
    Done,        // the index came; every file it names was fetched or is listed as failed
    BadName,     // the name would not make one folder inside "\tmp\"
    IndexFailed, // the index did not come (indexFailure says why); nothing written
    Cancelled,   // stopped by the author; the files fetched so far stay
};

struct DownloadResult
{
    DownloadOutcome outcome = DownloadOutcome::Done;
    Failure indexFailure = Failure::None;
    // Files that did not come, in index order, with the first reason. An
    // earlier copy of such a file stays as it was; none is written empty.
    QList<Gbk> failedFiles;
    Failure fileFailure = Failure::None;
    int written = 0;
};

// Fetches the index of pack and then each file it names into the pack's
// folder, one after the other, each written whole or not at all; the folder
// is made once the index has come. bounds.deadline bounds the whole
// download: the files not fetched by then fail as timed out. progress(i, n)
// is called before the i-th file (i from 1) and once more with i = n at the
// end. Runs on any thread (http is that thread's client).
DownloadResult downloadContinuation(Http &http, const RunDir &runDir, const Gbk &pack, const Bounds &bounds = {},
                                    const std::function<void(int, int)> &progress = {});

} // namespace wensi::cloud
