#pragma once

#include "KeloReady/ReadyContent.h"
#include "KeloReady/ReadyItem.h"
#include "platform/desktop/ActivationWatcher.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QWidget;

namespace platform {
class Desktop;
}

// The small floating window that lists the permissions the program needs,
// marks those already granted and leads to the settings page for the rest.
// It learns about grants only by asking the items, once a second. Places,
// settings and activations are `desktop`'s, which must outlive it.
class UseReadyWindow : public QObject {
    Q_OBJECT

public:
    using OpenStep = std::function<void()>;

    UseReadyWindow(platform::Desktop &desktop, QString appName, QString purpose, QList<ReadyItem> items,
                   QString safeLine, std::chrono::milliseconds tickInterval = std::chrono::seconds(1));
    ~UseReadyWindow() override;

    const QString &appName() const { return m_appName; }
    const QString &purpose() const { return m_purpose; }
    const QList<ReadyItem> &items() const { return m_items; }
    const QString &safeLine() const { return m_safeLine; }

    // Runs once every item is granted.
    std::function<void()> onAllDone;
    // Where set, tells when the items' answers last changed (a number that
    // moves with every change): a tick that finds it where it was asks
    // none of the items again.
    std::function<quint64()> answersVersion;
    // Runs when a settings button is pressed, with the step that opens the
    // settings page (with keepFront the window steps aside for it first);
    // the hook decides when, and whether, to run it.
    std::function<void(OpenStep)> beforeOpenSettings;
    // Float at the top right of the screen, step aside while the place a
    // button opened is in use, and come back when the user leaves it.
    bool keepFront = false;

    // The application identifier of the settings application: the one
    // platform reports activations of the desktop's settings program under.
    static inline const QString &SETTINGS_ID = platform::SETTINGS_ID;
    // Per-user flag key of an item's once-only step, before the item's name.
    static inline const QString ASKED_KEY_PREFIX = QStringLiteral("KELO使う準備.申し出済み.");

    // True when every item reports granted (asked in order, stopping at the
    // first that is not).
    bool allGranted() const;

    // Reports completion at once when everything is granted; otherwise
    // builds the window, floats and places it (when keepFront), brings it to
    // the front without activating it and restarts the refresh tick.
    void show();

    // Stops the tick and puts the window away for good. Not a user close.
    void close();

    // What a settings button does; `index` is the pressed item's index. A
    // row that says why its item is missing opens the place for that
    // reason; any other opens the item's settings page.
    void openSettings(qsizetype index);

    // Builds the whole content afresh for the current grant state, making
    // the window first when there is none. Called by show() the first time;
    // later ticks and shows change what changed, in place.
    void build();

    // The reaction to another application becoming active: with keepFront,
    // the place opened (the settings, SETTINGS_ID) becoming active makes
    // the window step aside; leaving it for another application brings the
    // window back (show()), and so does another application becoming active
    // while the window stepped aside for a place that never did.
    void applicationActivated(const platform::Activation &activation);

    // Whether the window stepped aside for the place opened and has not
    // come back yet.
    bool steppedAside() const { return m_aside; }

    // The window, while there is one (for inspection).
    QWidget *window() const { return m_window.get(); }
    bool ticking() const;

    // Content width (its inset from the window's sides is the content's own,
    // ReadyContent::SideInset).
    static constexpr int Width = 460;
    // Distance of the floating window from the screen's top-right corner.
    static constexpr int ScreenInset = 16;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();
    // The version of the answers the content shows, and the grants read then.
    std::optional<quint64> m_shownVersion;
    QList<bool> m_shownGrants;
    // Keeps the shown, floating window from covering the place opened: it
    // stops floating and goes behind (platform::stepAside) until the next
    // show().
    void stepAside();
    // Shows `granted` in the content as it stands.
    void refresh(const QList<bool> &granted);
    // Keeps the window inside the screen's available area: the list
    // scrolls when the rows need more. Does nothing while neither the
    // content nor the room for it changed. Runs again whenever the window
    // moves or is resized (the window manager's frame may have changed).
    void fitToScreen();

    platform::Desktop &m_desktop;
    QString m_appName;
    QString m_purpose;
    QList<ReadyItem> m_items;
    QString m_safeLine;
    std::chrono::milliseconds m_tickInterval;
    std::unique_ptr<QWidget> m_window;
    QPointer<ReadyContent> m_content;
    // The height the content was last fitted to, while it still fits.
    std::optional<int> m_heightLimit;
    QTimer *m_timer = nullptr;
    bool m_settingsWasFront = false;
    bool m_aside = false;
};
