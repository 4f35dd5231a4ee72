/*
 * Turns an access reason into the row's sentence and a place into its button's words. The two
 * functions are separate switches, and a case without words falls through to the empty string at
 * the end.
 */
#include "KeloReady/ReasonTexts.h"

using platform::AccessBlock;
using platform::AccessPlace;

QString reasonText(const platform::AccessReason &reason)
{
    switch (reason.block) {
    case AccessBlock::None:
        break;
    case AccessBlock::OwnPermissions:
        return QStringLiteral("フォルダのアクセス権で閉じています");
    case AccessBlock::OtherOwner:
        return QStringLiteral("持ち主は「%1」です。持ち主か管理者の許可が要ります").arg(reason.owner);
    case AccessBlock::DriveAbsent:
        return QStringLiteral("「%1」がつながっていません").arg(reason.drive);
    case AccessBlock::DriveSilent:
        // The drive's name can be empty here; the general sentence avoids showing a pair of empty
        // quotation marks.
        return reason.drive.isEmpty() ? QStringLiteral("ディスクが応答しません")
                                      : QStringLiteral("「%1」が応答しません").arg(reason.drive);
    case AccessBlock::NotFound:
        return QStringLiteral("この場所にフォルダがありません");
    case AccessBlock::NotAFolder:
        return QStringLiteral("フォルダではありません");
    case AccessBlock::OutsideSandbox:
        return QStringLiteral("サンドボックスの外にあります");
    case AccessBlock::Unknown:
        return QStringLiteral("開けない理由が分かりません");
    }
    // Reached for None, and for a value that no case names.
    return {};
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
        break;
    }
    return {};
}
