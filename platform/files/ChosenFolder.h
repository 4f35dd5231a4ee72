#pragma once

#include <QUrl>

namespace platform {

// Whether a folder chooser's answer may be handed over: a file URL of this
// machine (no host, or localhost; no query, no fragment) whose path, as its
// own percent-decoded bytes, is absolute, holds no NUL and no "." or ".."
// component, and leads to a folder by the same item test a drop uses
// (itemKind; a link is followed). A choice is judged by the bytes the host
// will read, not by what a chooser or a portal says it is.
bool isChosenFolder(const QUrl &url);

} // namespace platform
