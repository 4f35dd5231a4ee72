#pragma once

#include "platform/desktop/AccessPlace.h"
#include "platform/files/AccessBlock.h"

#include <QString>

// What a missing folder's row says about why, and what its button says it
// opens.

// A few words on why the folder can't be listed, naming the owner or the
// drive where the reason has one. Empty for a folder that can be listed.
QString reasonText(const platform::AccessReason &reason);

// The button's words for what it opens; empty where nothing is opened.
QString placeButtonText(platform::AccessPlace place);

// The button's words where an item tells no reason: the settings page.
inline const QString SETTINGS_BUTTON = QStringLiteral("設定を開く");
