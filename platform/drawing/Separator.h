#pragma once

class QWidget;

namespace platform {

// A horizontal separator: a hairline along the top of its rectangle, one
// device pixel high at any pixel ratio, in the widget's text colour. That is
// the line a plain one-pixel-high QFrame::HLine shows, filled instead of
// stroked: Qt hands a stroked line's spans to worker threads, which a window
// rebuilt every second would wake for every separator.
QWidget *makeSeparator(QWidget *parent = nullptr);

} // namespace platform
