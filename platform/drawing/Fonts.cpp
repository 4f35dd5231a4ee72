#include "platform/drawing/Fonts.h"

#include <QStringList>

#include <cmath>

namespace platform {

QFont systemFont(qreal points, FontWeight weight)
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans"),
                      QStringLiteral("Noto Color Emoji"), QStringLiteral("sans-serif")});
    font.setPixelSize(static_cast<int>(std::lround(points)));
    // The families are drawn in their designed faces: semibold and bold take
    // the Bold face; lighter weights the nearest installed face (Debian's
    // CJK family has Regular and Bold, so medium is Regular). A weight with
    // no face of its own is never emboldened from a lighter one.
    font.setWeight(weight >= FontWeight::Semibold ? QFont::Bold : static_cast<QFont::Weight>(weight));
    return font;
}

} // namespace platform
