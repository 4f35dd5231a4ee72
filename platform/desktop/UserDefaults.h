#pragma once

#include <QString>

namespace platform {

// The user's own preferences for this program, kept across runs (QSettings
// in the user scope, under the application's name). An absent Boolean
// reads false, an absent string empty. Preferences that cannot be read
// (their file not a regular file, unreadable, or not well-formed) read as
// absent, at once: the file is opened without waiting and looked at once
// open, so a FIFO put at its path is never waited on. A write replaces the
// file whole; one that cannot be made is dropped and changes nothing,
// neither the file nor what is at its path.
bool boolForKey(const QString &key);
void setBool(const QString &key, bool value);
QString stringForKey(const QString &key);
void setString(const QString &key, const QString &value);

} // namespace platform
