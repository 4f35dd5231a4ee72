#pragma once

#include "KeloReady/Arguments.h"
#include "KeloReady/Timing.h"
#include "platform/files/AccessBlock.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class UseReadyWindow;

namespace platform {
class Desktop;
}

// The readiness controller: probes the folders, keeps the answers fresh
// from a background thread, shows the readiness window while something is
// missing and owns the ways the running program ends (Endings.h lists
// them all). What it asks of the desktop (the probe, the places, the
// settings, activations) it asks `desktop`, which must outlive it and its
// re-check thread (the system's lives as long as the process).
class App : public std::enable_shared_from_this<App> {
public:
    App(platform::Desktop &desktop, QList<Folder> folders, Timing timing = {});
    ~App();

    // The launch probe: records whether each folder can be listed. Needs no
    // application object. Returns true when something is missing, that is
    // when the window has work to do; false with no folders at all.
    bool launchProbe();

    // Takes over once the event loop runs: ends at once without folders;
    // otherwise (probing first if launchProbe() has not run) starts the
    // re-check thread, makes the window, sets up the ways of ending and
    // shows the window, which ends the program at once when every folder
    // is readable.
    void applicationDidFinishLaunching();

    // The latest probe result for `path`; false when it was never probed.
    // Safe from any thread.
    bool isGranted(const QByteArray &path) const;

    // Why the folder at `path` could not be listed at its latest probe;
    // empty when it could, or before it was probed. Safe from any thread.
    std::optional<platform::AccessReason> whyMissing(const QByteArray &path) const;

    const QList<Folder> &folders() const;
    UseReadyWindow *ready() const { return m_ready.get(); }

    // Becomes true the first time the user opens the settings page. The
    // name, like UseReadyWindow's openSettings and SETTINGS_ID, is the
    // macOS one, kept: what opens is the place for the row's reason
    // (Desktop::openAccessPlace), the settings page only for a row that
    // shows none, and what comes up active is that place.
    bool openedSettings = false;

    // How the program ends; tests replace it to watch it. Set before launch.
    std::function<void()> terminate;

private:
    // What the re-check thread shares with the main thread. The thread holds
    // it weakly, and it holds no window, so whichever thread lets go of it
    // last may destroy it.
    struct Probes {
        Probes(const platform::Desktop &asked, QList<Folder> all);

        // Asked from either thread: its canRead is safe from any.
        const platform::Desktop &desktop;
        const QList<Folder> folders;
        // For each folder, the first one of the same path, whose answers it
        // shows: a path given twice shows one state and is probed once. Both
        // are made by the constructor and only read afterwards, by either
        // thread, without the lock.
        QList<qsizetype> firstOfPath;
        QHash<QByteArray, qsizetype> indexOfPath;
        mutable std::mutex lock;
        // By folder (its first of the same path), read for every folder on
        // every tick; guarded by lock.
        QList<bool> granted;
        // Why each folder that could not be listed could not; guarded by lock.
        QList<std::optional<platform::AccessReason>> reasons;
        // Counts the passes that changed a stored answer: the window's tick
        // asks the folders again only when it moved.
        std::atomic<quint64> changes{0};

        bool isGranted(qsizetype index) const;
        std::optional<platform::AccessReason> whyMissing(qsizetype index) const;
        void probeAll();
    };

    void startRecheckThread();

    platform::Desktop &m_desktop;
    std::shared_ptr<Probes> m_probes;
    Timing m_timing;
    bool m_probed = false;
    std::unique_ptr<UseReadyWindow> m_ready;
};
