#pragma once

#include "platform/desktop/Desktop.h"

#include <QList>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

// The desktop as the tests hand it to the programs: it records what would
// start another program (a place, the settings) instead of starting it,
// stands in for the folder probe where a test sets one, and reports the
// activations the test makes (activate()) instead of hearing the
// desktop's. The folder chooser and the colour scheme are the system's
// (both are tested against stand-in portals on the tests' own buses), the
// chooser with an answer limit of the test's.
class FakeDesktop final : public platform::Desktop {
public:
    // Stands in for the system's answer to canRead while set. Set it before
    // any thread probes: it is called from the probing threads as it is.
    std::function<bool(const char *path)> probe;
    // How long the desktop's chooser may take; the system's limit unless a
    // test sets another.
    std::chrono::milliseconds chooserAnswerLimit = platform::systemDesktop().folderChooserAnswerLimit();

    // What was asked of it, in order.
    QList<platform::AccessReason> placesOpened;
    QList<QUrl> settingsOpened;
    int choosersAsked = 0;
    int colorSchemesFollowed = 0;

    // Reports that the application calling itself `name` became active
    // (none: one that gave no name) to every handler registered here, under
    // the identifier the system's watchers would report it by (the
    // desktop's settings program and file managers as SETTINGS_ID).
    void activate(const std::optional<QString> &name);

    bool canRead(const char *path) const override;
    void openAccessPlace(const platform::AccessReason &reason) override;
    void openSettingsPage(const QUrl &url) override;
    void onApplicationActivated(QObject &context,
                                std::function<void(const platform::Activation &)> handler) override;
    platform::DesktopFolderChooser *askFolderChooser(QWidget &window, const platform::FolderChooserRequest &request,
                                                     QObject *parent) override;
    std::chrono::milliseconds folderChooserAnswerLimit() const override;
    void followColorScheme() override;

private:
    struct Handler {
        QPointer<QObject> context;
        std::function<void(const platform::Activation &)> call;
    };
    QList<Handler> m_handlers;
};
