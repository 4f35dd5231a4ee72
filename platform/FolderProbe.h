#pragma once

#include <QByteArray>

#include <functional>

namespace platform {

// Whether this process may list the folder at `path` (the path's own bytes,
// absolute or relative to the working directory). Answers as a full listing
// would, but reads at most the first entry, so a huge folder costs no more
// than an empty one. A missing item, a non-folder, an empty path or refused
// access all answer false.
bool canRead(const QByteArray &path);

// Replaces what canRead does, so that tests can stand in for a file system
// that misbehaves (one that never answers, for instance). Set it before any
// thread probes; an empty function restores the real probe.
void setFolderProbe(std::function<bool(const QByteArray &)> probe);

} // namespace platform
