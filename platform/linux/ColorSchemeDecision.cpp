#include "platform/linux/ColorSchemeDecision.h"

#include <QString>

namespace platform {

namespace {

bool isWordSeparator(QChar c)
{
    return c == u'-' || c == u'_' || c == u':' || c == u'.' || c.isSpace();
}

bool isDarkWord(QStringView word)
{
    return word.compare(u"dark", Qt::CaseInsensitive) == 0 || word.compare(u"inverse", Qt::CaseInsensitive) == 0
        || word.startsWith(u"black", Qt::CaseInsensitive);
}

// The setting called `name` where it is of type T, else null.
template <typename T>
const T *settingOf(const XSettings &settings, const char *name)
{
    const auto found = settings.constFind(QByteArray(name));
    return found == settings.cend() ? nullptr : std::get_if<T>(&found.value());
}

} // namespace

bool isDarkThemeName(QStringView name)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        const bool end = i == name.size();
        const bool separator = !end && isWordSeparator(name[i]);
        const bool capitalAfterSmall = !end && i > 0 && name[i].isUpper() && name[i - 1].isLower();
        if (!end && !separator && !capitalAfterSmall)
            continue;
        if (isDarkWord(name.sliced(start, i - start)))
            return true;
        start = separator ? i + 1 : i;
    }
    return false;
}

ColorScheme colorSchemeFromXSettings(const XSettings &settings)
{
    const auto *preferDark = settingOf<std::int32_t>(settings, "Gtk/ApplicationPreferDarkTheme");
    if (preferDark && *preferDark != 0)
        return ColorScheme::PreferDark;
    const auto *theme = settingOf<QByteArray>(settings, "Net/ThemeName");
    if (theme && isDarkThemeName(QString::fromUtf8(*theme)))
        return ColorScheme::PreferDark;
    return ColorScheme::NoPreference;
}

ColorScheme followedColorScheme(ColorScheme portal, ColorScheme gtkSettings)
{
    return portal != ColorScheme::NoPreference ? portal : gtkSettings;
}

} // namespace platform
