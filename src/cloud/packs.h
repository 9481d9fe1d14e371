#pragma once

#include "http.h"

#include "common/gbk.h"
#include "common/rundir.h"

#include <QString>

#include <functional>

namespace wensi::cloud {

// The kinds of pack the library hands out, as the author knows them.
enum class PackKind { Field, Swap, Continuation, Template };

// Why a pack (or one file of it) did not arrive.
enum class Failure {
    None,
    NoConnection,
    Closed,
    TimedOut,
    CutShort,
    TooLarge,
    Cancelled,
    Empty,         // the server answered with nothing
    ErrorPage,     // the server's page for a record or file it does not have
    NotAnArchive,  // a template pack that no ZIP reader takes
    ArchiveTooLarge,
    WriteFailed,
};

// The failure of a request as the network saw it: None for a reply with a
// body, Empty for one without. Whether the body is the error page is the
// caller's to say (a scrambled pack is tested after deciphering).
Failure failureOf(const Reply &reply);

// "字段包", "对换包", "续写包", "模板包".
QString kindName(PackKind kind);
// The reason in a few words, without a full stop.
QString failureReason(Failure failure);
// "续写包“xu001”下载失败：等待服务器超时。"
QString failureMessage(PackKind kind, const QString &name, Failure failure);

// Field and swap packs are scrambled with the library scrambler. The
// server's error page read as such a pack begins with two bytes that follow
// from the key: the no-data marker. A reply that begins with "<" and lacks
// the scrambler's header check cannot be a pack either (another server's
// page). A genuine pack may begin with "<" (its first salt byte 0xC3).
Gbk noDataMarker(const Gbk &key);
bool isMissingScrambledPack(const QByteArray &reply, const Gbk &key);

// A field or swap pack: fetched, kept in the download file "\tmp\linshi.txt"
// and deciphered under key. failure None with missing set: the library has
// no such pack (the text to show is "无查询数据").
struct ScrambledPack
{
    Failure failure = Failure::None;
    bool missing = false;
    Gbk text;
};
ScrambledPack fetchScrambledPack(Http &http, const QByteArray &url, const RunDir &runDir, const Gbk &key,
                                 const Bounds &bounds = {});

// A template pack: the archive of code fetched and unpacked into folder.
// The folder is made only once an archive has come, and a folder made here
// is taken away again when the archive cannot be unpacked or the download
// is cancelled, so that no empty or partial folder passes for a pack. progress(done, total) after each entry.
Failure fetchTemplatePack(Http &http, const Gbk &code, const QString &folder, const Bounds &bounds = {},
                          const std::function<void(int, int)> &progress = {});

} // namespace wensi::cloud
