#pragma once

#include "platform/desktop/AccessPlace.h"
#include "platform/files/AccessBlock.h"

#include <QList>
#include <QString>

#include <optional>

// Every text the readiness window shows or tells a screen reader. What
// each place a button opens offers, and how the settings page is used,
// the desktop says (platform/desktop); the instruction puts those together.

// The texts the controller gives the window.
struct ReadyTexts {
    QString appName;
    QString purpose;
    QString safeLine;
};

// What the controller gives: why each folder is asked for, what the
// permissions are for, and the reassurance shown last.
inline const QString WHY = QStringLiteral("中の画像を開いて、記録を消すため");
inline const QString PURPOSE = QStringLiteral("画像のあるフォルダを開く");
inline const QString SAFE_LINE = QStringLiteral("選んだ画像だけを、この PC の中で書き換えます。外へは何も送りません。");

// The header: the heading, the purpose line with its counts, and the count
// of granted items.
QString headingText(const QString &appName);
QString purposeText(const QString &purpose, qsizetype required, qsizetype recommended);
QString progressText(qsizetype granted, qsizetype total);

// Beside a recommended item's name.
inline const QString RECOMMENDED_BADGE = QStringLiteral("おすすめ！");
// What a granted row says where a missing one has its button, and what its
// status mark reads as to a screen reader.
inline const QString GRANTED_WORD = QStringLiteral("済み");
// What a missing row's status mark reads as to a screen reader.
inline const QString MISSING_WORD = QStringLiteral("未許可");

// A few words on why a folder can't be listed, naming the owner or the
// drive where the reason has one, each set apart from the words around it
// (shownName). Empty for a folder that can be listed.
QString reasonText(const platform::AccessReason &reason);
// A row's description to a screen reader: why its item is needed and,
// where `reason` tells, why it is missing.
QString rowDescription(const QString &why, const std::optional<platform::AccessReason> &reason);

// The button's words for what it opens; empty where nothing is opened.
QString placeButtonText(platform::AccessPlace place);
// The button's words where an item tells no reason: the settings page.
inline const QString SETTINGS_BUTTON = QStringLiteral("設定を開く");
// What a missing row's button says it opens for `reason`, or for no known
// reason; empty for no button.
QString buttonText(const std::optional<platform::AccessReason> &reason);

// How the settings page is used.
QString instructionText(const QString &appName);
// The instruction for the places the missing rows' buttons open (each
// place said once, in a fixed order), and for the settings page where a
// missing row says no reason, or where nothing is missing.
QString instructionText(const QString &appName, const QList<platform::AccessPlace> &places, bool settingsPage);

// The reassurance line as shown, behind its lock.
QString safeLineText(const QString &safeLine);
