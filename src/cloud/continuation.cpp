#include "continuation.h"

#include "http.h"
#include "protocol.h"

#include "common/files.h"
#include "common/gbktext.h"
#include "common/pinyin.h"

#include <QDir>
#include <QFile>

namespace wensi::cloud {

namespace {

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
    return readFile(folder + decode(pinyin) + QStringLiteral(".txt")).value_or(QByteArray());
}

} // namespace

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

DownloadOutcome downloadContinuation(Http &http, const RunDir &runDir, const Gbk &pack,
                                     const std::function<void(int, int)> &progress)
{
    const QString folder = continuationFolder(runDir, pack);
    if (folder.isEmpty())
        return DownloadOutcome::BadName;
    QDir().mkpath(folder);
    const QByteArray base = http.settings().baseUrl();
    const QByteArray index = http.get(continuationIndexUrl(base, pack)).body;
    if (isErrorReply(index))
        return DownloadOutcome::NoSuchPack;
    const QList<Gbk> names = text::split(index, "\r\n");
    const int n = int(names.size());
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress(i + 1, n);
        const Gbk &name = names.at(i);
        if (!isSingleName(name))
            continue;
        const QByteArray body = http.get(continuationFileUrl(base, pack, name)).body;
        // Stored exactly as received, an empty reply too. The folder is a
        // download cache that goes at exit and is fetched again in the
        // next run: a plain write, without waiting for the disk.
        QFile file(folder + decode(name) + QStringLiteral(".txt"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(body);
    }
    if (progress)
        progress(n, n);
    return DownloadOutcome::Done;
}

} // namespace wensi::cloud
