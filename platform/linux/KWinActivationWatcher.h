#pragma once

#include "platform/linux/SettingsPrograms.h"

#include <QDBusContext>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// Hears window activations from KWin, KDE Plasma's window manager and
// Wayland compositor, which sees every window it manages, native Wayland
// and X11 (XWayland) clients alike, whether or not they speak to the
// accessibility bus, and reports the switches between applications to
// postApplicationActivation().
//
// How: a small script is loaded into KWin through its scripting interface
// on the session bus (org.kde.KWin, /Scripting, loadScript, then run). It
// connects to the workspace's activation signal (Plasma 5:
// clientActivated, Plasma 6: windowActivated) and calls this object back
// over the session bus (callDBus) with the window's resource class and
// desktop file name. KWin reads the script from a file in the user's own
// runtime folder (none is made elsewhere, and without that folder this
// route is unavailable), removed as soon as the script runs. However the
// process ends (the destructor, terminate(), a signal, the time limit:
// platform::atEnding), the script is unloaded and its file removed. Only
// where the process is killed outright does the script outlive it: before
// each call back it asks the bus whether this process is still there, and
// once it is not, it unloads itself at the next activation.
//
// All without blocking. When there is no session bus, no KWin on it, or
// KWin refuses the script, `unavailable` runs once.
class KWinActivationWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kelo.WindowActivations")

public:
    explicit KWinActivationWatcher(std::function<void()> unavailable, QObject *parent = nullptr);
    ~KWinActivationWatcher() override;

    // The name the script is loaded under in KWin, one of its own for each
    // watcher.
    QString scriptName() const { return m_scriptName; }

signals:
    // The script runs in KWin: activations are heard from now on.
    void listening();

public slots:
    // Called by the script in KWin; calls from anyone else on the bus are
    // ignored.
    Q_SCRIPTABLE void activated(const QString &resourceClass, const QString &desktopFileName);
    Q_SCRIPTABLE void running();

private:
    void load();
    void run(int id, bool plasma6Path);
    void giveUp();
    bool fromKWin() const;

    void removeScriptFile();

    // What must not outlive the process: the script's file and the script
    // in KWin. Shared with the last step that removes them at the end.
    struct Leftovers;

    std::function<void()> m_unavailable;
    QString m_scriptName;
    QString m_objectPath;
    // KWin's unique name on the bus, once it has loaded the script.
    QString m_kwin;
    std::shared_ptr<Leftovers> m_leftovers;
    bool m_registered = false;
    // Watchers made in this process so far.
    static int s_made;
};

// The name to report for a window that KWin knows by `resourceClass` (on
// X11 the class part of WM_CLASS, lower-cased; on Wayland the application
// id) and `desktopFileName`: whichever of the two names a place where
// folder access is changed (isAccessPlaceName: `settings` or a file
// manager), so that its activations are reported as such; else the resource class,
// else the desktop file name; none for a window that has neither.
std::optional<QString> kwinApplicationName(const QString &resourceClass, const QString &desktopFileName,
                                           const std::optional<SettingsProgram> &settings);

} // namespace platform
