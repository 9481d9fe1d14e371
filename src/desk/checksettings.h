#pragma once

#include "publishcheck.h"

#include "common/rundir.h"

// The pre-publish check's settings below the run directory:
// "\db\jiancha.ini", section [发布前检查]:
//   缩进字数=2        how many blanks begin a paragraph (0: none)
//   缩进字符=全角     全角 (full-width spaces) or 半角 (spaces)
//   段落字数上限=1000 characters a paragraph may hold (0: no limit)
// and the author's sensitive words in "\db\mingan.txt", one a line (GBK).
// Missing files and keys read as the defaults; a missing word list is no
// words.
namespace wensi::desk {

inline constexpr char kCheckSettingsFile[] = "\\db\\jiancha.ini";
inline constexpr char kWordListFile[] = "\\db\\mingan.txt";

struct IndentSetting
{
    int count = 2;
    bool fullWidth = true;

    Gbk text() const;
    bool operator==(const IndentSetting &) const = default;
};

struct CheckSettings
{
    IndentSetting indent;
    qsizetype longParagraph = 1000;

    bool operator==(const CheckSettings &) const = default;
};

CheckSettings readCheckSettings(const RunDir &runDir);
bool writeCheckSettings(const RunDir &runDir, const CheckSettings &settings);

// The words of a word list: one a line, blanks around a word and empty
// lines left out.
QList<Gbk> parseWordList(const Gbk &content);

// Settings and word list together, ready for check().
CheckOptions loadCheckOptions(const RunDir &runDir);

} // namespace wensi::desk
