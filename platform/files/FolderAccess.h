#pragma once

#include <functional>

// Whether a folder may be listed. Needs no Qt: the readiness helper asks it
// before it makes any Qt object, and its re-check thread asks it all the same.
namespace platform {

// Whether this process may list the folder at `path` (a C string of the
// path's own bytes, absolute or relative to the working directory). Answers
// as a full listing would, but reads at most one entry, so a huge folder
// costs no more than an empty one. A missing item, a non-folder, an
// empty path or refused access all answer false. Asks the system, or the
// stand-in that setFolderProbe() put in its place.
bool canRead(const char *path);

// Puts `probe` in the place of the system's answer to canRead(), so that
// tests can stand in for a file system that misbehaves (one that never
// answers, for instance). Set it before any thread probes; an empty
// function restores the system's answer.
void setFolderProbe(std::function<bool(const char *path)> probe);

} // namespace platform
