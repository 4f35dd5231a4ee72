#pragma once

#include <QByteArray>

namespace platform {

enum class ItemKind { Missing, Directory, Other };

// What is at `path`, asked of the file system on the path's own bytes.
// A symbolic link in the last component is followed; a dangling link, or a
// path behind a folder without search permission, or bytes holding a NUL
// (no file name can), is Missing.
ItemKind itemKind(const QByteArray &path);

} // namespace platform
