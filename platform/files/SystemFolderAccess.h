#pragma once

// Within platform/files: the system's own answer to canRead()
// (FolderAccess.h), which each system gives in its own way. Needs no Qt.
// Everything else asks canRead(), which tests may stand in for.
namespace platform {

// canRead() as the system answers it, never a stand-in.
bool systemCanRead(const char *path);

} // namespace platform
