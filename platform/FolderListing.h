#pragma once

namespace platform {

// Whether this process may list the folder at `path` (a C string of the
// path's own bytes, absolute or relative to the working directory). Answers
// as a full listing would, but reads at most one entry, so a huge folder
// costs no more than an empty one. A missing item, a non-folder, an
// empty path or refused access all answer false. Needs no Qt.
bool canList(const char *path);

} // namespace platform
