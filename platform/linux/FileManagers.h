#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The file managers that show a folder's properties on the session bus
// (org.freedesktop.FileManager1): how each is recognised, whichever
// answers, and what its properties window calls the owner's access.
namespace platform {

// A file manager as it identifies itself.
struct FileManager {
    // The file name of its executable ("thunar"), in lower case.
    QString program;
    // The names under which its windows and its accessible application
    // identify themselves: X11 WM_CLASS classes, accessible application
    // names, Wayland application ids and desktop file ids (without
    // ".desktop"), as the window managers report them.
    QStringList names;
    // The instruction for its properties window, quoting its labels as it
    // shows them in Japanese; empty for a file manager not known here.
    QString propertiesInstruction;
    // Whether it ends a while after the bus started it for a properties
    // window alone, taking the window with it (Nemo, about ten seconds
    // later: its properties windows don't hold the application), so that
    // a window of the folder that holds the item is opened first, which
    // keeps it running.
    bool needsFolderWindow = false;
};

// A desktop file, as much of it as tells which program it runs.
struct DesktopEntry {
    // Its file id without ".desktop" ("org.kde.dolphin").
    QString id;
    // The program its Exec line runs, as written there ("thunar",
    // "/usr/bin/caja").
    QString program;
    // Its StartupWMClass, where it has one.
    QString startupWMClass;
};

// Every file manager known here.
const QList<FileManager> &knownFileManagers();

// The known file manager whose executable is named `program` (compared
// without case: Thunar's is installed both as "thunar" and "Thunar").
std::optional<FileManager> knownFileManager(const QString &program);

// The file manager whose executable is `executable` (a path, or a bare
// name as argv0 gives it), with the names of the known one of that
// program, if any, and the names its desktop files give it: the file id
// and StartupWMClass of each entry of `entries` whose Exec runs it (its
// program resolved by `resolve`, which gives the canonical path of an
// executable name or path, empty where there is none).
FileManager fileManagerFor(const QString &executable, const QList<DesktopEntry> &entries,
                           const std::function<QString(const QString &program)> &resolve);

// The known file manager that the desktop naming itself `desktops` (as
// currentDesktops() gives them) runs: Thunar on Xfce, Nemo on Cinnamon,
// Caja on MATE, Dolphin on KDE Plasma, GNOME Files on GNOME.
std::optional<FileManager> desktopFileManager(const QStringList &desktops);

// The program of a desktop file's or D-Bus service file's Exec line: its
// first word, without quotes and without an "env NAME=VALUE ..." before it.
QString execProgram(const QString &exec);

// The entries of the text of a desktop file with file id `id`: its
// [Desktop Entry] group's Exec and StartupWMClass. None for a file that
// hides itself or has no Exec.
std::optional<DesktopEntry> parseDesktopEntry(const QString &id, const QByteArray &text);

} // namespace platform
