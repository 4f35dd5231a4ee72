/*
 * Opens a settings page by URL, through a replacement opener if one is set. Otherwise a privacy
 * URL starts the desktop's own settings program where one is known, and anything else goes to
 * QDesktopServices.
 */
#include "platform/SettingsOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace platform {

namespace {

std::function<void(const QUrl &)> &replacement()
{
    static std::function<void(const QUrl &)> opener;
    return opener;
}

bool onDesktop(const char *name)
{
    // The variable may list several names: "ubuntu:GNOME" splits into two, and either matches in
    // any case.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':');
    return desktops.contains(QLatin1String(name), Qt::CaseInsensitive);
}

// Starts `program` with `arguments` detached, with no output reaching ours.
bool startQuietly(const QString &program, const QStringList &arguments)
{
    // A program that is not installed gives false, so the caller can fall back to opening the URL.
    if (QStandardPaths::findExecutable(program).isEmpty())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

bool openPrivacySettings()
{
    if (onDesktop("GNOME") || onDesktop("Unity"))
        return startQuietly(QStringLiteral("gnome-control-center"), {QStringLiteral("privacy")});
    if (onDesktop("KDE"))
        return startQuietly(QStringLiteral("systemsettings"), {});
    return false;
}

void openForReal(const QUrl &url)
{
    // The order matters: the settings program is started only for this scheme, and a failed start
    // falls through to openUrl.
    if (url.scheme() == QLatin1String("x-apple.systempreferences") && openPrivacySettings())
        return;
    QDesktopServices::openUrl(url);
}

} // namespace

void openSettingsPage(const QUrl &url)
{
    if (replacement())
        replacement()(url);
    else
        openForReal(url);
}

void setSettingsPageOpener(std::function<void(const QUrl &)> opener)
{
    replacement() = std::move(opener);
}

} // namespace platform
