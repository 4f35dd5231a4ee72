#pragma once

#include <QString>

namespace platform {

// The user's own preferences for this program, kept across runs (QSettings
// in the user scope, under the application's name). An absent Boolean
// reads false, an absent string empty.
bool boolForKey(const QString &key);
void setBool(const QString &key, bool value);
QString stringForKey(const QString &key);
void setString(const QString &key, const QString &value);

} // namespace platform
