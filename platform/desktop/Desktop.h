#pragma once

#include "platform/desktop/ActivationWatcher.h"
#include "platform/files/AccessBlock.h"

#include <chrono>
#include <functional>

class QObject;
class QUrl;
class QWidget;

namespace platform {

class DesktopFolderChooser;
struct FolderChooserRequest;

// What the desktop does for the programs, in one place: whether a folder
// may be listed, opening the place where its access is changed or the
// system's settings, the desktop's own folder chooser, hearing which
// application the user switches to, and following the colour scheme.
//
// A program is handed one Desktop where it starts (its main(): the
// system's, systemDesktop()) and asks it alone for these; tests hand it a
// stand-in that watches the calls instead. Each system implements it once,
// in its own folder (linux/LinuxDesktop.h).
class Desktop {
public:
    virtual ~Desktop() = default;

    // Whether this process may list the folder at `path` (a C string of the
    // path's own bytes, absolute or relative to the working directory), as
    // a full listing would answer; a missing item, a non-folder, an empty
    // path or refused access answer false. Safe from any thread at once,
    // and needs no application object: the readiness helper asks it of
    // every folder before it makes any Qt object, and its re-check thread
    // asks it while the main thread runs.
    virtual bool canRead(const char *path) const = 0;

    // Opens the place for `reason` (accessPlaceFor(), AccessPlace.h),
    // started at once and brought to the front where the desktop allows
    // it; a reason with no place to open (Nothing, Nowhere) opens nothing.
    // Holds nothing of this process; never waits for an answer and never
    // reports a failure.
    virtual void openAccessPlace(const AccessReason &reason) = 0;

    // Opens a system settings page. The macOS privacy-settings address
    // ("x-apple.systempreferences:...") opens this desktop's own settings
    // program instead, at its page nearest to folder access, else at its
    // main window; with no settings program installed it opens nothing,
    // and never a web browser. Any other URL goes to the desktop's URL
    // opener. Whatever is started holds nothing of this process
    // (startDetachedQuietly). The result is never reported. Returns at once.
    virtual void openSettingsPage(const QUrl &url) = 0;

    // Calls `handler` on the main thread each time another application (or
    // this one) becomes active, for as long as `context` exists (see
    // Activation). Where the activations come from is the system's affair;
    // on a display where none can be heard, and off screen, no activation
    // is ever reported. Needs the application object.
    virtual void onApplicationActivated(QObject &context, std::function<void(const Activation &)> handler) = 0;

    // Asks for the desktop's own folder chooser attached to `window`, a
    // child of `parent`; null where the desktop has none to give, and Qt's
    // dialog is the chooser (FolderChooser.h).
    virtual DesktopFolderChooser *askFolderChooser(QWidget &window, const FolderChooserRequest &request,
                                                   QObject *parent) = 0;

    // How long the desktop's chooser may take to answer before Qt's dialog
    // comes up instead.
    virtual std::chrono::milliseconds folderChooserAnswerLimit() const = 0;

    // Gives the application the palette of the colour scheme the user chose
    // in the desktop's settings (paletteForScheme(), from the palette the
    // application has now), and follows the user's changes while it runs.
    // Returns at once: what the desktop tells without being waited for (on
    // Linux the GTK theme its settings daemon publishes on the X server) is
    // applied at once, what takes an answer (the portal's colour scheme)
    // when it comes; where the desktop tells nothing the palette stays as it
    // is. Call once, after the application object is made.
    virtual void followColorScheme() = 0;
};

// This system's desktop: made at the first call (which makes no Qt object
// and needs no application object) and never destroyed, so a thread that
// still probes while the process ends finds it.
Desktop &systemDesktop();

} // namespace platform
