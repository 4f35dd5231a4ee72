#include "platform/linux/AccessPlaceTexts.h"

#include "platform/linux/SettingsPrograms.h"

// The quoted labels, as the programs show them in Japanese (Debian 12):
// GNOME Files 43's properties window has a "Permissions" row, left
// untranslated, that leads to the owner's 「アクセス」, of which 「作成と削除」
// (create and delete files) lets the owner list, open and replace what the
// folder holds. Dolphin's properties dialog (KIO 5) has the tab
// 「パーミッション」, where the owner's 「内容の変更、表示が可能」 does the same.
// GNOME Settings 43 lists an application's 「組み込みの権限」 (built-in
// permissions) with its 「ファイルシステム」 folders and switches nothing.
// KDE's Flatpak module has no Japanese translation: "Filesystem Access".
// A sandbox sees a change of its folders only when the application starts
// again.

namespace platform {

namespace {

bool isPlasma(const QStringList &desktops)
{
    return !desktops.isEmpty() && desktops.first().compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString accessPlaceInstruction(AccessPlace place, const QString &appName, const QStringList &desktops)
{
    const bool plasma = isPlasma(desktops);
    switch (place) {
    case AccessPlace::FolderProperties:
        return plasma ? QStringLiteral("開いたプロパティの「パーミッション」で、所有者を「内容の変更、表示が可能」にしてください。")
                      : QStringLiteral("開いたプロパティで「Permissions」を開き、所有者の「アクセス」を「作成と削除」にしてください。");
    case AccessPlace::FileManager:
        return QStringLiteral("開いたフォルダで、ドライブや共有をつなぐか、フォルダの今の場所を確かめてください。");
    case AccessPlace::ApplicationPermissions:
        return (plasma ? QStringLiteral("開いた設定の「Filesystem Access」でフォルダにチェックを入れ、「%1」を起動し直してください。")
                       : QStringLiteral("開いた設定の「組み込みの権限」の「ファイルシステム」に、「%1」が使えるフォルダが出ます。"
                                        "そこでは変えられないので、flatpak override などで許可し、「%1」を起動し直してください。"))
            .arg(appName);
    case AccessPlace::Nothing:
        break;
    }
    return QStringLiteral("ほかのユーザーのフォルダは、持ち主か管理者に開けるようにしてもらってください。");
}

QString accessPlaceInstruction(AccessPlace place, const QString &appName)
{
    return accessPlaceInstruction(place, appName, currentDesktops());
}

} // namespace platform
