#pragma once

// Whether a folder may be listed, as the system answers it. Needs no Qt:
// the readiness helper asks it (through Desktop::canRead) before it makes
// any Qt object, and its re-check thread asks it all the same.
namespace platform {

// Whether this process may list the folder at `path` (a C string of the
// path's own bytes, absolute or relative to the working directory). Answers
// as a full listing would, but reads at most one entry, so a huge folder
// costs no more than an empty one. A missing item, a non-folder, an
// empty path or refused access all answer false. Safe from any thread.
bool canRead(const char *path);

} // namespace platform
