#include "housekeeping.h"

#include "common/ini.h"

#include <QDir>
#include <QFileInfo>

namespace wensi::shell {

bool removeDownloads(const RunDir &runDir)
{
    const QString folder = runDir.path(QByteArray("\\tmp"));
    if (!QFileInfo(folder).isDir())
        return true;
    return QDir(folder).removeRecursively();
}

std::optional<QUrl> siteAddress(const RunDir &runDir)
{
    const Gbk value = ini::read(runDir.path(encode(QStringLiteral("\\配置.ini"))), encode(QStringLiteral("官网")),
                                encode(QStringLiteral("地址")));
    const QUrl url(decode(value).trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        return std::nullopt;
    return url;
}

} // namespace wensi::shell
