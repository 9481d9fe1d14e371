#pragma once

#include "common/gbk.h"
#include "common/rundir.h"

#include <QList>

#include <optional>

// The settings table of a template pack ("pei.p"): named settings, each of
// which edits one list of the pack as text or by choosing one of its
// defaults. Paths come from a downloaded file, so a target or default that
// would leave the pack folder names nothing: it is never read or written.
namespace wensi::templates {

inline const Gbk kSettingsFile = QByteArrayLiteral("pei.p");

enum class SettingType { Text, Choice, Other };

struct Setting
{
    Gbk target;   // data path of the list file it edits; empty when none or refused
    Gbk section;  // the section of the list in the target and the default file
    Gbk defaults; // data path of the default list; empty when none or refused
    SettingType type = SettingType::Other;
};

// The setting names of a pack in display order: keys 1 to 数量 of section
// 设定; a missing key gives an empty name.
QList<Gbk> settingNames(const RunDir &runDir, const Gbk &pack);

// The setting called name of a pack.
Setting setting(const RunDir &runDir, const Gbk &pack, const Gbk &name);

// The full data path of a path relative to the pack folder ("\and\x.m"),
// joined without a separator as the table writes it; nothing when it would
// leave the pack folder (a ".." part, an empty name).
std::optional<Gbk> insidePack(const Gbk &pack, const Gbk &relative);

// The values of a list (keys 1 to s of section); none for an empty path.
QList<Gbk> listValues(const RunDir &runDir, const Gbk &path, const Gbk &section);

// Saves text as the list: cut into lines at "\r\n", "s" the number of
// lines and keys 1 to s the lines; keys above s stay. Creates file and
// section (and the file's folder). False for an empty path or a failed write.
bool saveList(const RunDir &runDir, const Gbk &path, const Gbk &section, const Gbk &text);

} // namespace wensi::templates
