#pragma once

#include <QString>

// The product's display name: the window title, and the name under which
// the privacy settings list the application.
inline const QString APP_NAME = QStringLiteral("Brindol");

// The Files and Folders page of the Privacy and Security settings.
inline const QString SETTINGS_URL =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders");
