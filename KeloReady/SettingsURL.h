#pragma once

#include <QString>

// The Files and Folders page of the Privacy and Security settings: what a
// folder's button opens while its row says no reason.
inline const QString SETTINGS_URL =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders");
