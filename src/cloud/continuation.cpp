/*
 * Turns downloaded pack files into the sentences offered for a character or a line, and fetches
 * those files from the server. Both lookups derive a pinyin, read the file of that name and filter
 * its lines by a key. The download writes into the folder the lookups read, since both take it
 * from continuationFolder. No state is kept between calls, so a file just written is seen by the
 * next lookup.
 */
#include "continuation.h"

#include "http.h"
#include "protocol.h"

#include "common/files.h"
#include "common/gbktext.h"
#include "common/pinyin.h"

#include <QDir>

namespace wensi::cloud {

namespace {

// Walks the line by whole characters, because the second byte of a GBK pair can lie in the range a
// to z and must not be dropped as a Latin letter. "ta::他b说" becomes "他说", while a single ":"
// stays.
Gbk shown(const Gbk &line)
{
    Gbk out;
    out.reserve(line.size());
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n;) {
        const qsizetype len = unitLength(line, i);
        if (len == 1) {
            const char c = line.at(i);
            const bool separator = c == ':' && i + 1 < n && line.at(i + 1) == ':';
            if (separator) {
                i += 2;
                continue;
            }
            if (c < 'a' || c > 'z')
                out += c;
        } else {
            out += line.mid(i, len);
        }
        i += len;
    }
    return out;
}

Gbk readPackFile(const RunDir &runDir, const Gbk &pack, const Gbk &pinyin)
{
    const QString folder = continuationFolder(runDir, pack);
    if (folder.isEmpty())
        return {};
    // A file that cannot be read counts as empty content, so a lookup has no error to report.
    return readFile(folder + decode(pinyin) + QStringLiteral(".txt")).value_or(QByteArray());
}

} // namespace

// The line end is left out by position in the file, not among the matches: with key "ta",
// "ta::A\r\nni::B" gives "A\r\n", but "ni::B\r\nta::A" gives "A".
Gbk continuationLines(const Gbk &content, const Gbk &key)
{
    const QList<Gbk> lines = text::split(content, "\r\n");
    Gbk out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).startsWith(key))
            continue;
        out += shown(lines.at(i));
        if (i + 1 < lines.size())
            out += "\r\n";
    }
    return out;
}

QString continuationFolder(const RunDir &runDir, const Gbk &pack)
{
    if (!isSingleName(pack))
        return {};
    return runDir.path("\\tmp\\" + pack + "\\");
}

Gbk lookUpByCharacter(const RunDir &runDir, const Gbk &pack, const Gbk &character)
{
    const Gbk pinyin = character.size() == 2 ? pinyinOf(uchar(character.at(0)), uchar(character.at(1))) : Gbk();
    return continuationLines(readPackFile(runDir, pack, pinyin), pinyin);
}

Gbk lookUpNextSentences(const RunDir &runDir, const Gbk &pack, const Gbk &line)
{
    const Gbk pinyin = line.size() >= 2 ? pinyinOf(uchar(line.at(0)), uchar(line.at(1))) : Gbk();
    return continuationLines(readPackFile(runDir, pack, pinyin), pinyinKey(line));
}

DownloadResult downloadContinuation(Http &http, const RunDir &runDir, const Gbk &pack, const Bounds &bounds,
                                    const std::function<void(int, int)> &progress)
{
    DownloadResult result;
    const QString folder = continuationFolder(runDir, pack);
    if (folder.isEmpty()) {
        result.outcome = DownloadOutcome::BadName;
        return result;
    }
    const QByteArray base = http.settings().baseUrl();
    const Reply index = http.get(continuationIndexUrl(base, pack), bounds);
    Failure failure = failureOf(index);
    // Http does not look at the status code, so an error page arrives as a successful reply and
    // has to be told by its body.
    if (failure == Failure::None && isErrorReply(index.body))
        failure = Failure::ErrorPage;
    if (failure == Failure::Cancelled) {
        result.outcome = DownloadOutcome::Cancelled;
        return result;
    }
    if (failure != Failure::None) {
        result.outcome = DownloadOutcome::IndexFailed;
        result.indexFailure = failure;
        return result;
    }
    QDir().mkpath(folder);
    const QList<Gbk> names = text::split(index.body, "\r\n");
    const int n = int(names.size());
    const auto fail = [&result](const Gbk &name, Failure why) {
        result.failedFiles.append(name);
        if (result.fileFailure == Failure::None)
            result.fileFailure = why;
    };
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress(i + 1, n);
        const Gbk &name = names.at(i);
        // The name becomes part of a file path below. One that is refused here is neither counted
        // as written nor listed as failed, though progress has counted it.
        if (!isSingleName(name))
            continue;
        if (bounds.cancelled && bounds.cancelled->load()) {
            result.outcome = DownloadOutcome::Cancelled;
            return result;
        }
        // Past the deadline of the whole download the rest is not asked for.
        if (bounds.deadline.hasExpired()) {
            fail(name, Failure::TimedOut);
            // Going on instead of leaving the loop lists every remaining usable name as failed:
            // with five such names and the deadline passing after two were written, failedFiles
            // holds three.
            continue;
        }
        const Reply reply = http.get(continuationFileUrl(base, pack, name), bounds);
        failure = failureOf(reply);
        if (failure == Failure::Cancelled) {
            result.outcome = DownloadOutcome::Cancelled;
            return result;
        }
        // Pack lines begin with their pinyin key: a reply that begins with
        // "<" is the error page.
        if (failure == Failure::None && isErrorReply(reply.body))
            failure = Failure::ErrorPage;
        if (failure == Failure::None
            && !writeFileAtomically(folder + decode(name) + QStringLiteral(".txt"), reply.body))
            failure = Failure::WriteFailed;
        if (failure != Failure::None)
            fail(name, failure);
        else
            ++result.written;
    }
    if (progress)
        progress(n, n);
    // The outcome is still Done when single files failed, so callers have to look at failedFiles
    // as well.
    return result;
}

} // namespace wensi::cloud
