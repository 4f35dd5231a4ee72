#pragma once

#include "platform/desktop/ActivationWatcher.h"
#include "platform/linux/FileManagerOwner.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The desktop settings programs of Linux desktops (GNOME, KDE Plasma) as
// they really are: how each is recognised and which page of it is opened.
namespace platform {

// A desktop's settings program as it really is.
struct SettingsProgram {
    // The executable that is started to open it.
    QString program;
    // The names under which its windows and its accessible application
    // identify themselves.
    QStringList names;
    // The XDG_CURRENT_DESKTOP entries whose settings it is.
    QStringList desktops;
    // The pages nearest to folder access, best first.
    QStringList nearestPages;
    // The name of the desktop file that the program installs with each of
    // its pages, "%1" standing for the page's name.
    QString pageDesktopFile;
    // What the page offers and how to use it there, per page that may be
    // opened ("" for the main window), "%1" standing for the application's
    // name.
    QList<std::pair<QString, QString>> instructions;
};

// Every settings program known here, in the order in which one is taken on
// a desktop that has none of its own.
const QList<SettingsProgram> &knownSettingsPrograms();

// The names this session's desktop goes by: the parts of
// XDG_CURRENT_DESKTOP, most particular first.
QStringList currentDesktops();

// The settings program of a desktop that names itself `desktops` (as
// currentDesktops() gives them): the one made for it, else the first known
// one for which `installed` is true, else none.
std::optional<SettingsProgram> settingsProgramFor(const QStringList &desktops,
                                                  const std::function<bool(const QString &program)> &installed);

// The settings program of this session, decided once.
const std::optional<SettingsProgram> &desktopSettingsProgram();

// The names under which the file managers that show a folder's properties
// (org.freedesktop.FileManager1) identify their windows and accessible
// applications, the other places where a user changes folder access: every
// known one's (knownFileManagers) and `answering`'s, the one found on the
// bus.
QStringList fileManagerNames(const std::optional<FileManager> &answering);

// Whether `name` is one of the places where folder access is changed: a
// name of `settings` or of a file manager (`answering` being the one that
// owns the file managers' name on the bus, as far as known).
bool isAccessPlaceName(const QString &name, const std::optional<SettingsProgram> &settings,
                       const std::optional<FileManager> &answering = fileManagerOwner());

// activationIdentifier() (LinuxDesktop.h) with `settings` as
// the session's settings program: the identifier to report when the
// application that calls itself `name` (the class part of a window's
// WM_CLASS, the name of an accessible application, a desktop file name or
// an application id) becomes active: SETTINGS_ID for the places where
// folder access is changed (`settings`'s own names and the file managers',
// `answering` among them: isAccessPlaceName), otherwise `name` itself,
// except that no other application may pass for the settings by calling
// itself by that identifier: it gets none. Compared case-sensitively, as
// the names are set by the programs themselves.
std::optional<QString> activationIdentifier(const QString &name, const std::optional<SettingsProgram> &settings,
                                            const std::optional<FileManager> &answering = fileManagerOwner());

// The page of `settings` to open: the first of its nearest pages whose
// desktop file `installed` (given a file name, such as
// "gnome-applications-panel.desktop") says is there; empty when none is,
// and the main window is what to open.
QString nearestPage(const SettingsProgram &settings, const std::function<bool(const QString &desktopFile)> &installed);

// The same, looked up among the desktop files installed for this user and
// system (XDG data folders, "applications"). A few file lookups: nothing is
// started and nothing waited for.
QString nearestInstalledPage(const SettingsProgram &settings);

// settingsPageInstruction() (desktop/SettingsOpener.h) for `settings`
// opened at `page` (as nearestPage chose it): the instruction beside the
// settings button for `appName`, or, with no settings program, one true
// without a page.
QString settingsPageInstruction(const std::optional<SettingsProgram> &settings, const QString &page, const QString &appName);

} // namespace platform
