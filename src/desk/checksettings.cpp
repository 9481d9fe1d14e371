/*
 * Turns the check's stored settings and word list into the options a check runs with, and writes
 * the settings back. Loading goes through readCheckSettings(), which replaces or clamps unusable
 * numbers, then expands the indent into the actual blanks and adds the parsed words. Nothing is
 * cached, so each load reads the files again.
 */
#include "checksettings.h"

#include "common/files.h"
#include "common/ini.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace wensi::desk {

namespace {

Gbk section()
{
    return encode(QStringLiteral("发布前检查"));
}

Gbk key(const char16_t *name)
{
    return encode(QString::fromUtf16(name));
}

// The number of a setting; fallback when it is missing or no number, and
// never below 0 nor above ceiling.
qsizetype number(const QString &file, const char16_t *name, qsizetype fallback, qsizetype ceiling)
{
    bool ok = false;
    const qlonglong value = ini::read(file, section(), key(name)).toLongLong(&ok);
    if (!ok)
        return fallback;
    // Out-of-range numbers are clamped, not replaced by the fallback: with a ceiling of 16, "40"
    // gives 16 and "-3" gives 0.
    return qBound(qsizetype(0), qsizetype(value), ceiling);
}

} // namespace

Gbk IndentSetting::text() const
{
    // Full-width blanks take two GBK bytes, so a count of 2 gives four bytes; 0 gives an empty
    // text.
    return (fullWidth ? Gbk("\xA1\xA1") : Gbk(" ")).repeated(count);
}

CheckSettings readCheckSettings(const RunDir &runDir)
{
    const QString file = runDir.path(kCheckSettingsFile);
    CheckSettings settings;
    settings.indent.count = int(number(file, u"缩进字数", 2, 16));
    // Anything but 半角, even an unknown word, counts as full width.
    settings.indent.fullWidth = ini::read(file, section(), key(u"缩进字符"), key(u"全角")) != key(u"半角");
    settings.longParagraph = number(file, u"段落字数上限", 1000, 1000000000);
    return settings;
}

bool writeCheckSettings(const RunDir &runDir, const CheckSettings &settings)
{
    const QString file = runDir.path(kCheckSettingsFile);
    if (!QDir().mkpath(QFileInfo(file).path()))
        return false;
    // The writes stop at the first failure, leaving keys already written in place.
    return ini::write(file, section(), key(u"缩进字数"), QByteArray::number(settings.indent.count))
           && ini::write(file, section(), key(u"缩进字符"), settings.indent.fullWidth ? key(u"全角") : key(u"半角"))
           && ini::write(file, section(), key(u"段落字数上限"), QByteArray::number(settings.longParagraph));
}

QList<Gbk> parseWordList(const Gbk &content)
{
    QList<Gbk> words;
    QSet<Gbk> seen;
    for (const Gbk &line : content.split('\n')) {
        // Trimming also drops the carriage return of a CRLF line end.
        const Gbk word = line.trimmed();
        // A repeated word keeps its first place in the list.
        if (!word.isEmpty() && !seen.contains(word)) {
            seen.insert(word);
            words.append(word);
        }
    }
    return words;
}

CheckOptions loadCheckOptions(const RunDir &runDir)
{
    const CheckSettings settings = readCheckSettings(runDir);
    CheckOptions options;
    options.indent = settings.indent.text();
    options.longParagraph = settings.longParagraph;
    options.words = parseWordList(readFile(runDir.path(kWordListFile)).value_or(Gbk()));
    return options;
}

} // namespace wensi::desk
