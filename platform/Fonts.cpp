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
    if (weight >= FontWeight::Semibold) {
        // The CJK family ships its bold face as a second 19 MB collection:
        // opening it costs a window about 2.7 MB of resident pages and a few
        // milliseconds at start. Semibold and bold therefore take the regular
        // face, emboldened by FreeType; families without a face of that name
        // fall back to their own bold.
        font.setStyleName(QStringLiteral("Regular"));
        font.setWeight(QFont::Bold);
    } else {
        font.setWeight(static_cast<QFont::Weight>(weight));
    }
    return font;
}

} // namespace platform
