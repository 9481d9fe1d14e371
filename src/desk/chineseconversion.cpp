#include "chineseconversion.h"

#include <QDir>
#include <QLoggingCategory>

#include <opencc/opencc.h>

#include <utility>

Q_LOGGING_CATEGORY(lcDesk, "wensi.desk")

namespace wensi::desk {

namespace {

constexpr ProfileInfo kProfiles[] = {
    {Profile::S2T, "s2t", u"简体到繁体"},
    {Profile::T2S, "t2s", u"繁体到简体"},
    {Profile::S2TW, "s2tw", u"简体到台湾正体"},
    {Profile::TW2S, "tw2s", u"台湾正体到简体"},
    {Profile::S2HK, "s2hk", u"简体到香港繁体"},
    {Profile::HK2S, "hk2s", u"香港繁体到简体"},
};

// opencc_open reports failure with this handle.
opencc_t failed()
{
    return reinterpret_cast<opencc_t>(-1);
}

} // namespace

std::span<const ProfileInfo> profiles()
{
    return kProfiles;
}

const ProfileInfo &profileInfo(Profile profile)
{
    for (const ProfileInfo &info : kProfiles) {
        if (info.profile == profile)
            return info;
    }
    return kProfiles[0];
}

std::optional<Profile> profileNamed(QStringView name)
{
    for (const ProfileInfo &info : kProfiles) {
        if (name == QLatin1StringView(info.name))
            return info.profile;
    }
    return std::nullopt;
}

Converter::Converter(Profile profile, const QString &folder)
    : m_profile(profile)
{
    const QString file = QString::fromLatin1(profileInfo(profile).name) + QStringLiteral(".json");
    // OpenCC looks a bare name up in its own data folder.
    const QByteArray config = folder.isEmpty() ? file.toUtf8() : QDir(folder).filePath(file).toUtf8();
    opencc_t handle = opencc_open(config.constData());
    if (handle == failed()) {
        const char *reason = opencc_error();
        m_error = reason ? QString::fromUtf8(reason) : QString();
        qCWarning(lcDesk) << "cannot load conversion profile" << config << m_error;
        return;
    }
    m_handle = handle;
}

Converter::~Converter()
{
    if (m_handle)
        opencc_close(m_handle);
}

Converter::Converter(Converter &&other) noexcept
    : m_profile(other.m_profile)
    , m_handle(std::exchange(other.m_handle, nullptr))
    , m_error(std::move(other.m_error))
{
}

Converter &Converter::operator=(Converter &&other) noexcept
{
    if (this != &other) {
        if (m_handle)
            opencc_close(m_handle);
        m_profile = other.m_profile;
        m_handle = std::exchange(other.m_handle, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

std::optional<QString> Converter::convert(const QString &text, const std::function<void()> &step) const
{
    if (!m_handle)
        return std::nullopt;
    // The library reads a piece of text as a C string, so each piece ends
    // before a U+0000, which stays where it was; and a piece ends after a
    // line end once it is long enough (no phrase spans a line).
    constexpr qsizetype kPiece = 64 * 1024;
    QString result;
    result.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QChar(u'\0'), start);
        if (end < 0)
            end = text.size();
        if (end - start > kPiece) {
            const qsizetype lineEnd = text.indexOf(QChar(u'\n'), start + kPiece);
            if (lineEnd >= 0 && lineEnd < end)
                end = lineEnd + 1;
        }
        if (end > start) {
            const QByteArray piece = QStringView(text).sliced(start, end - start).toUtf8();
            char *converted = opencc_convert_utf8(m_handle, piece.constData(), size_t(piece.size()));
            if (!converted) {
                const char *reason = opencc_error();
                qCWarning(lcDesk) << "conversion failed" << (reason ? reason : "");
                return std::nullopt;
            }
            result += QString::fromUtf8(converted);
            opencc_convert_utf8_free(converted);
            if (step && end < text.size())
                step();
        }
        if (end < text.size() && text.at(end) == u'\0') {
            result += QChar(u'\0');
            ++end;
        }
        start = end;
    }
    return result;
}

std::optional<Gbk> Converter::convert(const Gbk &text, const std::function<void()> &step) const
{
    const std::optional<QString> converted = convert(decode(text), step);
    if (!converted)
        return std::nullopt;
    return encode(*converted);
}

} // namespace wensi::desk
