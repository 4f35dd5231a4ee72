#pragma once

class QString;

namespace platform {

// The user's own preferences for this program, kept across runs (QSettings
// in the user scope, under the application's name). An absent key reads
// false.
bool boolForKey(const QString &key);
void setBool(const QString &key, bool value);

} // namespace platform
