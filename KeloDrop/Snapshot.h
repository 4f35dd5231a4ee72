#pragma once

#include <QByteArray>

#include <optional>

class DropView;
class QWidget;

// Snapshot mode renders the picker window into a PNG file instead of
// showing it. KELO_DROP_SNAPSHOT selects it (any value, the empty one too)
// and names the file; KELO_DROP_SNAPSHOT_HOT exactly "1" shows the drop
// target lit with a drag of three images over it.

// The value of KELO_DROP_SNAPSHOT, when it is set: the path's own bytes,
// whatever the locale's encoding.
std::optional<QByteArray> snapshotPath();

// Whether KELO_DROP_SNAPSHOT_HOT is exactly "1".
bool snapshotHot();

// Lights the drop target and floats the drag ghost over its lower-right
// corner: the ghost's left edge 125 points left of the target's right edge,
// its bottom edge 62 points below the target's bottom edge. The ghost is a
// plain child of the window, outside its layout.
void showDragOver(QWidget &window, DropView &dropTarget);

// Renders the window, title bar included, into a PNG file at `path`: a
// regular file there (or where a link there leads) is replaced whole, a new
// one is made where nothing is, and anything else there (a folder, a FIFO,
// a device, a socket) is left as it is. False when nothing was written;
// nothing is reported.
bool snapshot(QWidget &window, const QByteArray &path);

// The whole of snapshot mode: the drag-over look when asked for, the PNG,
// then the end of the process with status 0, whatever happened.
[[noreturn]] void runSnapshotMode(QWidget &window, DropView &dropTarget, const QByteArray &path);
