#pragma once

#include <functional>

class QObject;

namespace platform {

// Calls `willClose` whenever any top-level window of the process is about
// to close through its close button (a close event), for as long as
// `context` exists. Hiding a window never calls it.
void onAnyWindowWillClose(QObject &context, std::function<void()> willClose);

} // namespace platform
