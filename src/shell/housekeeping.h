#pragma once

#include "common/rundir.h"

#include <QUrl>

#include <optional>

namespace wensi::shell {

// Deletes the download folder "\tmp\" with everything in it, as the program
// ends. A missing folder is no error. Symbolic links are removed as links,
// never followed: a "tmp" that is a link, or a link inside it, leaves the
// folder it points to whole.
bool removeDownloads(const RunDir &runDir);

// The maker's web site opened by 官网: key 地址 of section 官网 in "\配置.ini".
// Only an http or https address is returned, so that a changed setting
// cannot make the desktop run a local program or open a file.
std::optional<QUrl> siteAddress(const RunDir &runDir);

} // namespace wensi::shell
