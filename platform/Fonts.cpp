#include "platform/Fonts.h"

#include <QStringList>

#include <cmath>

namespace platform {

QFont systemFont(qreal points, FontWeight weight)
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans"),
                      QStringLiteral("Noto Color Emoji"), QStringLiteral("sans-serif")});
    font.setPixelSize(static_cast<int>(std::lround(points)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

} // namespace platform
