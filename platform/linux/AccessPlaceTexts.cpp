#include "platform/linux/AccessPlaceTexts.h"

#include "platform/linux/FileManagerOwner.h"
#include "platform/linux/SettingsPrograms.h"

// GNOME Settings 43 lists an application's 「組み込みの権限」 (built-in
// permissions) with its 「ファイルシステム」 folders and switches nothing.
// KDE's Flatpak module has no Japanese translation: "Filesystem Access".
// A sandbox sees a change of its folders only when the application starts
// again. What each file manager's properties call the owner's access is
// in FileManagers.cpp.

namespace platform {

namespace {

bool isPlasma(const QStringList &desktops)
{
    return !desktops.isEmpty() && desktops.first().compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0;
}

// For a file manager not known here, or none known at all.
const QString AnyPropertiesInstruction =
    QStringLiteral("開いたプロパティのアクセス権で、所有者がフォルダの中を読み書きできるようにしてください。");

} // namespace

QString accessPlaceInstruction(AccessPlace place, const QString &appName, const QStringList &desktops,
                               const std::optional<FileManager> &fileManager)
{
    switch (place) {
    case AccessPlace::FolderProperties:
        return fileManager && !fileManager->propertiesInstruction.isEmpty() ? fileManager->propertiesInstruction
                                                                            : AnyPropertiesInstruction;
    case AccessPlace::FileManager:
        return QStringLiteral("開いたフォルダで、ドライブや共有をつなぐか、フォルダの今の場所を確かめてください。");
    case AccessPlace::ApplicationPermissions:
        return (isPlasma(desktops)
                    ? QStringLiteral("開いた設定の「Filesystem Access」でフォルダにチェックを入れ、「%1」を起動し直してください。")
                    : QStringLiteral("開いた設定の「組み込みの権限」の「ファイルシステム」に、「%1」が使えるフォルダが出ます。"
                                     "そこでは変えられないので、flatpak override などで許可し、「%1」を起動し直してください。"))
            .arg(appName);
    case AccessPlace::Nowhere:
        return QStringLiteral("場所をたどれないフォルダは、「%1」を起動し直してから、もう一度確かめてください。").arg(appName);
    case AccessPlace::Nothing:
        break;
    }
    return QStringLiteral("ほかのユーザーのフォルダは、持ち主か管理者に開けるようにしてもらってください。");
}

QString accessPlaceInstruction(AccessPlace place, const QString &appName, const QStringList &desktops)
{
    return accessPlaceInstruction(place, appName, desktops, desktopFileManager(desktops));
}

QString accessPlaceInstruction(AccessPlace place, const QString &appName)
{
    // Only the properties' words depend on who answers: nothing is asked
    // of the bus for the others.
    return accessPlaceInstruction(place, appName, currentDesktops(),
                                  place == AccessPlace::FolderProperties ? answeringFileManager() : std::nullopt);
}

} // namespace platform
