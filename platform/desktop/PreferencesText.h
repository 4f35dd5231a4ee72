#pragma once

#include <QByteArray>
#include <QVariantMap>

namespace platform {

// The text of a preferences file, in the INI form QSettings reads
// (QSettings::IniFormat), laid out as QSettings writes it: a key in the
// section of its first group ([General] where it has none), the rest's "/"
// as "\", any other character beyond letters, digits, "_", "-" and "." as
// "%XX" or "%UXXXX"; a Boolean as "true" or
// "false"; a string quoted, with "\"", "\\" and control characters escaped
// and the rest as UTF-8; a list of strings as its quoted items between
// commas. Values of any other type (none that this program writes) are
// left out. Written here rather than by QSettings, which writes only to a
// file and leaves a lock file and one of its own beside it while it does:
// the text is written once, whole, through replaceRegularFile.
QByteArray preferencesText(const QVariantMap &values);

} // namespace platform
