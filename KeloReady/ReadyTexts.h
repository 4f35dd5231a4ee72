#pragma once

#include <QString>

// What the controller gives the readiness window to show and to open.

// The Files and Folders page of the Privacy and Security settings.
inline const QString SETTINGS_URL =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders");

// Why each folder is asked for, what the permissions are for, and the
// reassurance shown last.
inline const QString WHY = QStringLiteral("中の画像を開いて、記録を消すため");
inline const QString PURPOSE = QStringLiteral("画像のあるフォルダを開く");
inline const QString SAFE_LINE = QStringLiteral("選んだ画像だけを、この PC の中で書き換えます。外へは何も送りません。");
