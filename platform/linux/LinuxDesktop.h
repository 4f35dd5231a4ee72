#pragma once

#include "platform/desktop/Desktop.h"

#include <optional>

// The desktop on Linux (Desktop.h). Each part is implemented beside what it
// needs: the probe is canRead() of files/FolderAccess.h (FolderAccess.cpp,
// in platform_files, which needs no Qt), the places in
// AccessPlaceOpener.cpp, the settings in SettingsOpener.cpp, the
// activations in ActivationSources.cpp, the chooser in
// PortalFolderChooser.cpp, the colour scheme in DesktopColorScheme.cpp.
namespace platform {

class LinuxDesktop final : public Desktop {
public:
    bool canRead(const char *path) const override;
    void openAccessPlace(const AccessReason &reason) override;
    void openSettingsPage(const QUrl &url) override;
    void onApplicationActivated(QObject &context, std::function<void(const Activation &)> handler) override;
    DesktopFolderChooser *askFolderChooser(QWidget &window, const FolderChooserRequest &request,
                                           QObject *parent) override;
    std::chrono::milliseconds folderChooserAnswerLimit() const override;
    void followColorScheme() override;
};

// Reports that the application calling itself `name` became active (none:
// an application that gave no name) to every handler of
// LinuxDesktop::onApplicationActivated at once, under the identifier
// activationIdentifier() gives it. The desktop's watchers report through
// this, and so do tests of the whole road from a name to the handlers.
void postApplicationActivation(const std::optional<QString> &name);

// The identifier to report for an application that calls itself `name`:
// SETTINGS_ID for the desktop's settings program and the file managers,
// otherwise `name`, or none for an application that only passes itself off
// as the settings.
std::optional<QString> activationIdentifier(const QString &name);

} // namespace platform
