#include "platform/linux/SettingsPrograms.h"

#include <QList>
#include <QStandardPaths>

#include <algorithm>

namespace platform {

namespace {

const QString MainWindowInstruction =
    QStringLiteral("開いた設定には、フォルダを許可する所がありません。フォルダのアクセス権を確かめてください。");

const QString NoSettingsInstruction =
    QStringLiteral("この PC には、開ける設定がありません。フォルダのアクセス権を確かめてください。");

} // namespace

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
// choosing. Every panel it has comes with a desktop file of its own,
// "gnome-PANEL-panel.desktop", which is how the pages are looked up.
// On the applications page (GNOME 43, in Japanese) the left-hand list
// holds the applications; choosing one shows, for a sandboxed one, its
// "組み込みの権限" (built-in permissions) with "ファイルシステム" (file
// system) listing the folders it may reach. Nothing there can be switched;
// an application that is not sandboxed reaches whatever its user may, and
// one without a desktop file is not listed at all.
//
// KDE Plasma's is systemsettings: WM_CLASS "systemsettings", accessible
// application "systemsettings", Wayland application id
// "kdesystemsettings" (Plasma 5.27, as KWin reports it) or
// "org.kde.systemsettings". The only page near folder access is the
// Flatpak permissions module (which folders a sandboxed application may
// reach), there only when flatpak-kcm (Debian: kde-config-flatpak) is
// installed, with the desktop file "kcm_flatpak.desktop"; otherwise its
// main window. The module has no Japanese translation: it shows
// "Flatpak Applications", and for the application chosen there a
// "Filesystem Access" section whose folders are switched with check boxes.
//
// Neither main window has anything about folder access.
const QList<SettingsProgram> &knownSettingsPrograms()
{
    static const QList<SettingsProgram> programs{
        {QStringLiteral("gnome-control-center"),
         {QStringLiteral("gnome-control-center"), QStringLiteral("org.gnome.Settings")},
         {QStringLiteral("GNOME"), QStringLiteral("GNOME-Classic"), QStringLiteral("GNOME-Flashback"),
          QStringLiteral("Unity")},
         {QStringLiteral("applications"), QStringLiteral("privacy")},
         QStringLiteral("gnome-%1-panel.desktop"),
         {{QStringLiteral("applications"),
           QStringLiteral("開いた一覧で「%1」を選ぶと、「組み込みの権限」の「ファイルシステム」で、"
                          "使えるフォルダを確かめられます。一覧に無い時は、フォルダのアクセス権を確かめてください。")},
          {QStringLiteral("privacy"),
           QStringLiteral("開いた「プライバシー」には、フォルダを許可する所がありません。"
                          "フォルダのアクセス権を確かめてください。")},
          {QString(), MainWindowInstruction}}},
        {QStringLiteral("systemsettings"),
         {QStringLiteral("systemsettings"), QStringLiteral("kdesystemsettings"), QStringLiteral("org.kde.systemsettings")},
         {QStringLiteral("KDE")},
         {QStringLiteral("kcm_flatpak")},
         QStringLiteral("%1.desktop"),
         {{QStringLiteral("kcm_flatpak"),
           QStringLiteral("開いた一覧で「%1」を選び、「Filesystem Access」でフォルダにチェックを入れてください。"
                          "一覧に無い時は、フォルダのアクセス権を確かめてください。")},
          {QString(), MainWindowInstruction}}},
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

QStringList currentDesktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
}

const std::optional<SettingsProgram> &desktopSettingsProgram()
{
    static const std::optional<SettingsProgram> settings = settingsProgramFor(
        currentDesktops(), [](const QString &program) { return !QStandardPaths::findExecutable(program).isEmpty(); });
    return settings;
}

QStringList fileManagerNames(const std::optional<FileManager> &answering)
{
    QStringList names;
    for (const FileManager &manager : knownFileManagers())
        names += manager.names;
    if (answering)
        names += answering->names;
    return names;
}

bool isAccessPlaceName(const QString &name, const std::optional<SettingsProgram> &settings,
                       const std::optional<FileManager> &answering)
{
    return (settings && settings->names.contains(name)) || fileManagerNames(answering).contains(name);
}

std::optional<QString> activationIdentifier(const QString &name, const std::optional<SettingsProgram> &settings,
                                            const std::optional<FileManager> &answering)
{
    if (isAccessPlaceName(name, settings, answering))
        return SETTINGS_ID;
    if (name == SETTINGS_ID)
        return std::nullopt;
    return name;
}

QString nearestPage(const SettingsProgram &settings, const std::function<bool(const QString &desktopFile)> &installed)
{
    for (const QString &page : settings.nearestPages) {
        if (installed(settings.pageDesktopFile.arg(page)))
            return page;
    }
    return {};
}

QString nearestInstalledPage(const SettingsProgram &settings)
{
    return nearestPage(settings, [](const QString &desktopFile) {
        return !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopFile).isEmpty();
    });
}

QString settingsPageInstruction(const std::optional<SettingsProgram> &settings, const QString &page, const QString &appName)
{
    if (!settings)
        return NoSettingsInstruction;
    for (const auto &[name, instruction] : settings->instructions) {
        if (name == page)
            return instruction.contains(u"%1") ? instruction.arg(appName) : instruction;
    }
    return MainWindowInstruction;
}

} // namespace platform
