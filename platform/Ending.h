#pragma once

namespace platform {

// The one way a program ends: exit status 0, at once. No destructor and no
// atexit handler runs, so a background thread that still uses an object can
// never see it destroyed under it. Needs no Qt.
[[noreturn]] void terminate();

} // namespace platform
