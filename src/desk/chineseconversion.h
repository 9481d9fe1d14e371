#pragma once

#include "common/gbk.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace wensi::desk {

// The conversions between simplified and traditional characters, as OpenCC
// defines them: to and from traditional characters, Taiwan usage and Hong
// Kong usage.
enum class Profile { S2T, T2S, S2TW, TW2S, S2HK, HK2S };

struct ProfileInfo
{
    Profile profile;
    const char *name;      // OpenCC's name of the profile, "s2t"
    const char16_t *title; // as the menu shows it
};

std::span<const ProfileInfo> profiles();
const ProfileInfo &profileInfo(Profile profile);
std::optional<Profile> profileNamed(QStringView name);

class Engine;

// One loaded OpenCC profile. Loading reads the profile's dictionaries through
// the library and lays them out as tables of our own, so a converter is kept
// and reused. A profile that cannot be loaded gives an invalid converter with
// the library's reason; it converts nothing.
//
// The conversion itself is OpenCC's, step for step (the text cut into
// segments at the longest phrases of the segmentation dictionary, then each
// dictionary of the chain applied to each segment, longest key first), but
// done on the decoded text without the library's per-phrase strings: the
// library takes about a second for a few megabytes, this a few dozen
// milliseconds.
class Converter
{
public:
    // folder: where the profile's ".json" file is looked for; empty for
    // OpenCC's own data folder.
    explicit Converter(Profile profile, const QString &folder = {});
    ~Converter();
    Converter(Converter &&other) noexcept;
    Converter &operator=(Converter &&other) noexcept;
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool isValid() const { return m_engine != nullptr; }
    Profile profile() const { return m_profile; }
    // Why loading failed, in the library's words (for the log).
    QString error() const { return m_error; }

    // The text with its characters converted; nothing when the converter is
    // invalid or the library failed. The text goes through the program's
    // GB18030 codec, so every byte that is no character and every
    // four-byte character comes back as it was.
    // On a long text step is called now and then (the window lets pending
    // events run).
    std::optional<Gbk> convert(const Gbk &text, const std::function<void()> &step = {}) const;
    // The same on decoded text.
    std::optional<QString> convert(const QString &text, const std::function<void()> &step = {}) const;

private:
    Profile m_profile;
    std::unique_ptr<Engine> m_engine;
    QString m_error;
};

} // namespace wensi::desk
