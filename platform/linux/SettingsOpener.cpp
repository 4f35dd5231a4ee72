#include "platform/desktop/SettingsOpener.h"

#include "platform/desktop/QuietStart.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/linux/SettingsPrograms.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// On Linux: the desktop's settings program (desktopSettingsProgram()), at
// its page nearest to folder access that this version has, else at its
// main window; any other URL goes to xdg-open.

namespace platform {

namespace {

// The page is looked up among the desktop files the settings program
// installs with its pages, on each press: a few file lookups, where asking
// the program itself for its pages (PROGRAM --list) took a few hundred
// milliseconds before it could even be started. Nothing but the settings
// program itself is started, and nothing is read from it.
void openDesktopSettings()
{
    const std::optional<SettingsProgram> &settings = desktopSettingsProgram();
    if (!settings)
        return;
    const QString page = nearestInstalledPage(*settings);
    startDetachedQuietly(settings->program, page.isEmpty() ? QStringList() : QStringList{page});
}

} // namespace

void LinuxDesktop::openSettingsPage(const QUrl &url)
{
    if (url.scheme() == QLatin1String("x-apple.systempreferences"))
        openDesktopSettings();
    else
        startDetachedQuietly(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

QString settingsPageInstruction(const QString &appName)
{
    const std::optional<SettingsProgram> &settings = desktopSettingsProgram();
    return settingsPageInstruction(settings, settings ? nearestInstalledPage(*settings) : QString(), appName);
}

} // namespace platform
