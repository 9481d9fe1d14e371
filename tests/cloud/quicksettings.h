#pragma once

#include "cloud/settings.h"

#include <QByteArray>

namespace wensi::test {

// Client settings that give up quickly on a loopback server, so that a
// stalling or silent server costs the test a second, not half a minute.
inline cloud::Settings quickSettings(const QByteArray &siteRoot, qint64 sizeLimit = 4096)
{
    cloud::Settings s;
    s.siteRoot = siteRoot;
    s.connectTimeoutMs = 400;
    s.replyTimeoutMs = 1500;
    s.sizeLimit = sizeLimit;
    return s;
}

} // namespace wensi::test
