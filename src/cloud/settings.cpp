/*
 * Reads the client's settings from the ini file over the defaults in Settings, each value checked
 * on its own so that one bad entry does not affect the others.
 */
#include "settings.h"

#include "common/ini.h"

namespace wensi::cloud {

namespace {

bool isHttpRoot(const QByteArray &url)
{
    return (url.startsWith("http://") || url.startsWith("https://")) && url.size() > 8;
}

template<typename T>
void readNumber(const QString &file, const char16_t *key, T &value, T low, T high)
{
    bool ok = false;
    const qint64 n = ini::read(file, encode(QStringLiteral("云端")), encode(QString::fromUtf16(key))).trimmed().toLongLong(&ok);
    // The range, both ends included, is checked in 64 bits before the cast, so the value cannot be
    // truncated. A connect timeout of 50 is below 100 and leaves 5000 in place.
    if (ok && n >= qint64(low) && n <= qint64(high))
        value = T(n);
}

} // namespace

Settings Settings::read(const RunDir &runDir)
{
    Settings s;
    const QString file = runDir.path(encode(QStringLiteral("\\配置.ini")));
    const Gbk section = encode(QStringLiteral("云端"));
    QByteArray root = ini::read(file, section, encode(QStringLiteral("服务器"))).trimmed();
    if (isHttpRoot(root)) {
        if (!root.endsWith('/'))
            root += '/';
        s.siteRoot = root;
    }
    const QByteArray registration = ini::read(file, section, encode(QStringLiteral("注册地址"))).trimmed();
    s.registration = isHttpRoot(registration) ? registration : s.siteRoot + "wensi_zu.php";
    readNumber(file, u"连接超时", s.connectTimeoutMs, 100, 600000);
    readNumber(file, u"回复超时", s.replyTimeoutMs, 100, 3600000);
    readNumber(file, u"下载时限", s.downloadTimeoutMs, 100, 86400000);
    // The shift is done in qint64, since 1 << 32 would overflow an int; the upper limit is 4 GiB.
    readNumber(file, u"大小上限", s.sizeLimit, qint64(1024), qint64(1) << 32);
    return s;
}

} // namespace wensi::cloud
