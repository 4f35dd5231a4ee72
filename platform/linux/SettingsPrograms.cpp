#include "platform/linux/SettingsPrograms.h"

#include <QList>
#include <QStandardPaths>

#include <algorithm>

namespace platform {

// Why these names and pages:
//
// GNOME's settings program is gnome-control-center, one instance per
// session: a second start hands its arguments over on the session bus and
// exits, and the running window comes to the front. On X11 its windows
// carry WM_CLASS "gnome-control-center", "gnome-control-center" (its
// program name); its accessible application has that name too. On Wayland
// its application id is "org.gnome.Settings".
// It has no page for folder access as such. "applications" lists each
// application's permissions (for sandboxed ones also which folders they may
// reach): the nearest to a per-application files-and-folders page. GNOME 44
// and later also have a "privacy" hub (location, camera, file history, ...),
// taken only where "applications" is missing. GNOME 43 (Debian 12) has no
// "privacy" panel at all: asked for it, it warns and opens a panel of its
// choosing, which is why the pages are looked up in `--list` first.
//
// KDE Plasma's is systemsettings: WM_CLASS "systemsettings", accessible
// application "systemsettings", Wayland application id
// "org.kde.systemsettings". The only page near folder access is the
// Flatpak permissions module (which folders a sandboxed application may
// reach), there only when flatpak-kcm is installed; otherwise its main
// window.
const QList<SettingsProgram> &knownSettingsPrograms()
{
    static const QList<SettingsProgram> programs{
        {QStringLiteral("gnome-control-center"),
         {QStringLiteral("gnome-control-center"), QStringLiteral("org.gnome.Settings")},
         {QStringLiteral("GNOME"), QStringLiteral("GNOME-Classic"), QStringLiteral("GNOME-Flashback"),
          QStringLiteral("Unity")},
         {QStringLiteral("applications"), QStringLiteral("privacy")}},
        {QStringLiteral("systemsettings"),
         {QStringLiteral("systemsettings"), QStringLiteral("org.kde.systemsettings")},
         {QStringLiteral("KDE")},
         {QStringLiteral("kcm_flatpak")}},
    };
    return programs;
}

std::optional<SettingsProgram> settingsProgramFor(const QStringList &desktops,
                                                  const std::function<bool(const QString &program)> &installed)
{
    const QList<SettingsProgram> &known = knownSettingsPrograms();
    // The first desktop named is the one running; the others are what it
    // is compatible with (e.g. "ubuntu:GNOME").
    for (const QString &desktop : desktops) {
        const auto own = std::find_if(known.begin(), known.end(), [&desktop](const SettingsProgram &settings) {
            return settings.desktops.contains(desktop, Qt::CaseInsensitive);
        });
        if (own != known.end())
            return *own;
    }
    // A desktop without a settings program known here: whichever known one
    // is installed stands in for it.
    const auto any = std::find_if(known.begin(), known.end(),
                                  [&installed](const SettingsProgram &settings) { return installed(settings.program); });
    if (any != known.end())
        return *any;
    return std::nullopt;
}

const std::optional<SettingsProgram> &desktopSettingsProgram()
{
    static const std::optional<SettingsProgram> settings = settingsProgramFor(
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts),
        [](const QString &program) { return !QStandardPaths::findExecutable(program).isEmpty(); });
    return settings;
}

std::optional<QString> applicationIdentifier(const QString &name, const std::optional<SettingsProgram> &settings)
{
    if (settings && settings->names.contains(name))
        return SYSTEM_SETTINGS_IDENTIFIER;
    if (name == SYSTEM_SETTINGS_IDENTIFIER)
        return std::nullopt;
    return name;
}

std::optional<QString> applicationIdentifier(const QString &name)
{
    return applicationIdentifier(name, desktopSettingsProgram());
}

QString nearestPage(const SettingsProgram &settings, const QByteArray &listOutput)
{
    // GNOME prints "Available panels:" and then one tab-indented name a
    // line; KDE prints a heading and then "name - description" lines.
    QStringList pages;
    const QList<QByteArray> lines = listOutput.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).simplified();
        const qsizetype end = line.indexOf(' ');
        if (!line.isEmpty())
            pages.append(QString::fromUtf8(end < 0 ? line : line.left(end)));
    }
    for (const QString &page : settings.nearestPages) {
        if (pages.contains(page))
            return page;
    }
    return {};
}

} // namespace platform
