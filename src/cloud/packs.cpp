/*
 * Fetches packs from the cloud server and turns each network reply into one Failure value, which
 * the text helpers put into a Chinese message. A scrambled pack goes through failureOf, the
 * download file and the test for a missing pack before its deciphered text is handed back. A
 * template pack is tested for the error page as it came, then written as a temporary archive into
 * its target folder and unpacked there. Calls share nothing but the files on disk.
 */
#include "packs.h"

#include "protocol.h"
#include "unpack.h"

#include "assist/scrambler.h"
#include "common/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace wensi::cloud {

namespace {

// The beginning of the server's error page, whatever its status.
const QByteArray kErrorPageStart = "<!DOCTYPE html>\r\n";

// The scrambler's header: bytes 1 to 3 are the complements of bytes 5 to 7.
bool hasScrambleHeader(const QByteArray &bytes)
{
    if (bytes.size() <= 8)
        return false;
    for (int i = 1; i < 4; ++i) {
        // The outer quint8 is needed: ~ promotes to int, so the bare complement of 0xC3 would be
        // negative and never equal a byte. With it, 0x3C at byte 1 matches 0xC3 at byte 5.
        if (quint8(bytes.at(i)) != quint8(~quint8(bytes.at(4 + i))))
            return false;
    }
    return true;
}

} // namespace

Failure failureOf(const Reply &reply)
{
    // Only an Ok reply is judged by its body; a cut-short reply fails even if some bytes arrived.
    // Without a default label the compiler can warn when an Outcome is added.
    switch (reply.outcome) {
    case Outcome::Ok:
        return reply.body.isEmpty() ? Failure::Empty : Failure::None;
    case Outcome::NoConnection:
        return Failure::NoConnection;
    case Outcome::Closed:
        return Failure::Closed;
    case Outcome::TimedOut:
        return Failure::TimedOut;
    case Outcome::CutShort:
        return Failure::CutShort;
    case Outcome::TooLarge:
        return Failure::TooLarge;
    case Outcome::Cancelled:
        return Failure::Cancelled;
    }
    return Failure::NoConnection;
}

QString kindName(PackKind kind)
{
    switch (kind) {
    case PackKind::Field:
        return QStringLiteral("字段包");
    case PackKind::Swap:
        return QStringLiteral("对换包");
    case PackKind::Continuation:
        return QStringLiteral("续写包");
    case PackKind::Template:
        return QStringLiteral("模板包");
    }
    return {};
}

QString failureReason(Failure failure)
{
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::NoConnection:
        return QStringLiteral("连接不上服务器");
    case Failure::Closed:
        return QStringLiteral("服务器没有回复就断开了连接");
    case Failure::TimedOut:
        return QStringLiteral("等待服务器超时");
    case Failure::CutShort:
        return QStringLiteral("连接中途断开，内容不完整");
    case Failure::TooLarge:
        return QStringLiteral("服务器发来的内容过大");
    case Failure::Cancelled:
        return QStringLiteral("已取消");
    case Failure::Empty:
        return QStringLiteral("服务器的回复是空的");
    case Failure::ErrorPage:
        return QStringLiteral("服务器上没有这个包（查询无数据记录）");
    case Failure::NotAnArchive:
        return QStringLiteral("收到的不是有效的压缩包");
    case Failure::ArchiveTooLarge:
        return QStringLiteral("模板包解压后过大");
    case Failure::WriteFailed:
        return QStringLiteral("文件无法写入");
    }
    return {};
}

QString failureMessage(PackKind kind, const QString &name, Failure failure)
{
    // For real failures only: Failure::None has no reason text and would leave nothing between the
    // colon and the full stop.
    return kindName(kind) + u'“' + name + QStringLiteral("”下载失败：") + failureReason(failure) + u'。';
}

Gbk noDataMarker(const Gbk &key)
{
    return assist::decipher(kErrorPageStart, key).left(2);
}

bool isMissingScrambledPack(const QByteArray &reply, const Gbk &key)
{
    // This catches a plain page whose text differs from kErrorPageStart, which the marker below
    // need not match. Scrambled replies that happen to start with "<" pass on to the marker test.
    if (reply.startsWith('<') && !hasScrambleHeader(reply))
        return true;
    const Gbk marker = noDataMarker(key);
    // Every byte array starts with an empty one, so without the isEmpty test an empty marker would
    // report every pack as missing.
    return !marker.isEmpty() && assist::decipher(reply, key).startsWith(marker);
}

ScrambledPack fetchScrambledPack(Http &http, const QByteArray &url, const RunDir &runDir, const Gbk &key,
                                 const Bounds &bounds)
{
    ScrambledPack pack;
    const Reply reply = http.get(url, bounds);
    pack.failure = failureOf(reply);
    if (pack.failure != Failure::None)
        return pack;
    // The download file, as every pack of this kind leaves it.
    if (QDir().mkpath(runDir.path("\\tmp\\")))
        writeFileAtomically(runDir.path("\\tmp\\linshi.txt"), reply.body);
    // Tested on the raw reply after the download file is written, so that file may hold an error
    // page. The text comes from memory and does not depend on the file having been written.
    if (isMissingScrambledPack(reply.body, key)) {
        // The failure stays None here, so a caller must look at missing as well before using text.
        pack.missing = true;
        return pack;
    }
    pack.text = assist::decipher(reply.body, key);
    return pack;
}

Failure fetchTemplatePack(Http &http, const Gbk &code, const QString &folder, const Bounds &bounds,
                          const std::function<void(int, int)> &progress)
{
    const Reply reply = http.get(templatePackUrl(http.settings().baseUrl(), code), bounds);
    const Failure failure = failureOf(reply);
    if (failure != Failure::None)
        return failure;
    if (isErrorReply(reply.body))
        return Failure::ErrorPage;
    // Must be asked before mkpath, after which the folder exists in either case. The clean-up
    // below relies on it to spare a folder that was there before.
    const bool existed = QFileInfo(folder).isDir();
    if (!QDir().mkpath(folder))
        return Failure::WriteFailed;
    const QString archive = QDir(folder).filePath(QStringLiteral("xu.tmp"));
    Failure outcome = Failure::None;
    if (!writeFileAtomically(archive, reply.body)) {
        outcome = Failure::WriteFailed;
    } else {
        UnpackLimits limits;
        // The same cancel condition serves the download and the unpacking, so a cancel still works
        // once the archive is complete.
        limits.cancelled = bounds.cancelled;
        const UnpackResult unpacked = unpackArchive(archive, folder, limits, progress);
        if (unpacked.outcome == UnpackOutcome::Cancelled)
            outcome = Failure::Cancelled;
        else if (unpacked.outcome == UnpackOutcome::NotAnArchive)
            outcome = Failure::NotAnArchive;
        else if (unpacked.outcome == UnpackOutcome::TooLarge)
            outcome = Failure::ArchiveTooLarge;
    }
    // The temporary archive goes on success and on failure alike, so it does not stay among the
    // unpacked files.
    QFile::remove(archive);
    if (outcome != Failure::None && !existed)
        QDir(folder).removeRecursively();
    return outcome;
}

} // namespace wensi::cloud
