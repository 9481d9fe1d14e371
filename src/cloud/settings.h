#pragma once

#include "common/gbk.h"
#include "common/rundir.h"

namespace wensi::cloud {

// Where the pack server is and how long the client waits for it: section
// 云端 of "\配置.ini", read once at start-up.
struct Settings
{
    // Scheme and host with a trailing "/"; requests go below siteRoot +
    // "wensi_user/".
    QByteArray siteRoot = "http://127.0.0.1:8080/";
    // The registration page opened by the link 注册.
    QByteArray registration = "http://127.0.0.1:8080/wensi_zu.php";
    // Milliseconds until the server must have answered at all, and until
    // the whole reply must be in.
    int connectTimeoutMs = 5000;
    int replyTimeoutMs = 30000;
    // Milliseconds a whole pack download may take, all its files together.
    int downloadTimeoutMs = 300000;
    // A reply larger than this is refused: no pack comes near it.
    qint64 sizeLimit = qint64(64) * 1024 * 1024;

    QByteArray baseUrl() const { return siteRoot + "wensi_user/"; }

    // Keys 服务器, 注册地址, 连接超时, 回复超时, 下载时限, 大小上限; a missing or
    // unusable value keeps the default.
    static Settings read(const RunDir &runDir);
};

} // namespace wensi::cloud
