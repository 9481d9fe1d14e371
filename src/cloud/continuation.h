#pragma once

#include "common/gbk.h"
#include "common/rundir.h"

#include <functional>

namespace wensi::cloud {

class Http;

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

enum class DownloadOutcome { Done, BadName, NoSuchPack };

// Fetches the index of pack and then each file it names into the pack's
// folder, one after the other. progress(i, n) is called before the i-th
// file (i from 1) and once more with i = n at the end.
DownloadOutcome downloadContinuation(Http &http, const RunDir &runDir, const Gbk &pack,
                                     const std::function<void(int, int)> &progress = {});

} // namespace wensi::cloud
