/*
 * Composes the window's Japanese wording from plain values and keeps no state. rowDescription()
 * builds on reasonText(), and buttonText() on placeButtonText(). An empty result carries meaning:
 * ReadyRow shows no reason line for an empty reason and makes no button for an empty button text.
 */
#include "KeloReady/ReadyTexts.h"

#include "KeloReady/ShownName.h"

#include "platform/desktop/SettingsOpener.h"

using platform::AccessBlock;
using platform::AccessPlace;

QString headingText(const QString &appName)
{
    return appName + QStringLiteral("を使う準備");
}

QString purposeText(const QString &purpose, qsizetype required, qsizetype recommended)
{
    // The required count is stated even at 0, while the bracket about recommended items appears
    // from 1 on: 3 and 0 end after "3つ要ります".
    QString text = purpose + QStringLiteral("ために、PC の許可が") + QString::number(required) + QStringLiteral("つ要ります");
    if (recommended >= 1)
        text += QStringLiteral("（ほかに、おすすめが") + QString::number(recommended) + QStringLiteral("つ）");
    return text;
}

QString progressText(qsizetype granted, qsizetype total)
{
    return QString::number(granted) + QStringLiteral(" / ") + QString::number(total);
}

QString reasonText(const platform::AccessReason &reason)
{
    // Without a default label, a compiler that checks enum switches can point out a block added
    // later without its words here.
    switch (reason.block) {
    case AccessBlock::None:
        break;
    case AccessBlock::OwnPermissions:
        return QStringLiteral("フォルダのアクセス権で閉じています");
    case AccessBlock::OtherOwner:
        return QStringLiteral("持ち主は「%1」です。持ち主か管理者の許可が要ります").arg(shownName(reason.owner));
    case AccessBlock::DriveAbsent:
        return QStringLiteral("「%1」がつながっていません").arg(shownName(reason.drive));
    case AccessBlock::DriveSilent:
        // Without a drive name the sentence speaks of the disk in general, rather than showing an
        // empty pair of quotes.
        return reason.drive.isEmpty() ? QStringLiteral("ディスクが応答しません")
                                      : QStringLiteral("「%1」が応答しません").arg(shownName(reason.drive));
    case AccessBlock::NotFound:
        return QStringLiteral("この場所にフォルダがありません");
    case AccessBlock::NotAFolder:
        return QStringLiteral("フォルダではありません");
    case AccessBlock::OutsideSandbox:
        return QStringLiteral("サンドボックスの外にあります");
    case AccessBlock::Unknown:
        return QStringLiteral("開けない理由が分かりません");
    }
    return {};
}

QString rowDescription(const QString &why, const std::optional<platform::AccessReason> &reason)
{
    return reason ? why + QStringLiteral("。") + reasonText(*reason) : why;
}

QString placeButtonText(AccessPlace place)
{
    switch (place) {
    case AccessPlace::FolderProperties:
        return QStringLiteral("プロパティを開く");
    case AccessPlace::FileManager:
        return QStringLiteral("場所を開く");
    case AccessPlace::ApplicationPermissions:
        return SETTINGS_BUTTON;
    case AccessPlace::Nothing:
    case AccessPlace::Nowhere:
        break;
    }
    return {};
}

QString buttonText(const std::optional<platform::AccessReason> &reason)
{
    // No reason and a reason without a place differ: the first gives the settings words, the
    // second an empty text.
    return reason ? placeButtonText(platform::accessPlaceFor(*reason)) : SETTINGS_BUTTON;
}

QString instructionText(const QString &appName)
{
    return platform::settingsPageInstruction(appName);
}

QString instructionText(const QString &appName, const QList<AccessPlace> &places, bool settingsPage)
{
    QString text;
    // Walks this fixed list, not `places`, so the caller's order and duplicates don't matter:
    // FileManager, FolderProperties, FileManager gives the folder properties text, then the file
    // manager text once.
    for (const AccessPlace place : {AccessPlace::FolderProperties, AccessPlace::FileManager,
                                    AccessPlace::ApplicationPermissions, AccessPlace::Nothing, AccessPlace::Nowhere}) {
        if (places.contains(place))
            text += platform::accessPlaceInstruction(place, appName);
    }
    // The settings page comes last, and also stands in when no place added any text, so the
    // instruction isn't left without it.
    if (settingsPage || text.isEmpty())
        text += instructionText(appName);
    return text;
}

QString safeLineText(const QString &safeLine)
{
    return QStringLiteral("🔒 ") + safeLine;
}
