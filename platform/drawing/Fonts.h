#pragma once

#include <QFont>

namespace platform {

enum class FontWeight { Light = 300, Regular = 400, Medium = 500, Semibold = 600, Bold = 700 };

// The system font at `points` (one point is one logical pixel, as on the
// desktops these programs come from) and `weight`. The Japanese family is
// pinned so that Han characters never take another locale's glyph shapes.
QFont systemFont(qreal points, FontWeight weight = FontWeight::Regular);

} // namespace platform
