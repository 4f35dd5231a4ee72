/*
 * Derives drawing colours from the application palette and picks a palette for a light or dark
 * preference. systemColor() reads the palette afresh at each call and stores nothing, so a colour
 * kept by a caller goes stale when the palette changes. For widget text, an event filter owned by
 * the widget repeats the lookup on palette events. Darkness is judged by the window colour's
 * lightness alone. paletteForScheme() only returns a palette; installing it is left to the caller.
 */
#include "platform/drawing/Colors.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QStyle>
#include <QApplication>
#include <QWidget>

namespace platform {

QColor withAlpha(QColor color, qreal alpha)
{
    // Replaces the alpha the colour came with rather than multiplying it, so applying 0.5 twice
    // still gives 0.5.
    color.setAlphaF(alpha);
    return color;
}

namespace {

QColor vivid(bool dark, QRgb light, QRgb darkTint)
{
    return QColor::fromRgb(dark ? darkTint : light);
}

void paintText(QWidget &widget, SystemColor which)
{
    const QColor color = systemColor(which);
    QPalette palette = widget.palette();
    // setPalette() below sends the widget a PaletteChange at once, which brings an installed
    // TextColorKeeper back here; finding the colour already in place ends that recursion.
    if (palette.isBrushSet(QPalette::Active, QPalette::WindowText) && palette.color(QPalette::WindowText) == color
        && palette.color(QPalette::ButtonText) == color)
        return;
    // Labels draw with WindowText and buttons with ButtonText, hence both. With no colour group
    // given, setColor() covers the disabled state too, so a disabled widget keeps this same
    // colour.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget.setPalette(palette);
}

// A text colour set on a widget is a fixed colour in the widget's own
// palette, which a new application palette does not touch. This keeps it
// named: whenever the palette reaching the widget changes (a window hears
// of a new application palette, its children of their parent's new one),
// the colour is looked up again.
class TextColorKeeper : public QObject {
public:
    TextColorKeeper(QWidget &widget, SystemColor which)
        : QObject(&widget), which(which)
    {
        setObjectName(name());
        widget.installEventFilter(this);
    }

    static QString name() { return QStringLiteral("platform::TextColorKeeper"); }

    SystemColor which;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
            paintText(static_cast<QWidget &>(*watched), which);
        // The event is only observed; returning true would keep it from the widget itself.
        return false;
    }
};

} // namespace

QPalette darkPalette()
{
    // Near black, so that texts, marks and separators stand out of it as
    // much as out of the light palette's window.
    QPalette p;
    p.setColor(QPalette::Window, QColor(22, 22, 24));
    p.setColor(QPalette::WindowText, QColor(255, 255, 255));
    p.setColor(QPalette::Base, QColor(12, 12, 14));
    p.setColor(QPalette::AlternateBase, QColor(30, 30, 33));
    p.setColor(QPalette::Text, QColor(255, 255, 255));
    p.setColor(QPalette::Button, QColor(52, 52, 56));
    p.setColor(QPalette::ButtonText, QColor(255, 255, 255));
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::Light, QColor(74, 74, 80));
    p.setColor(QPalette::Midlight, QColor(62, 62, 67));
    p.setColor(QPalette::Mid, QColor(40, 40, 44));
    p.setColor(QPalette::Dark, QColor(14, 14, 16));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::ToolTipBase, QColor(52, 52, 56));
    p.setColor(QPalette::ToolTipText, QColor(255, 255, 255));
    p.setColor(QPalette::PlaceholderText, QColor(152, 152, 157));
    p.setColor(QPalette::Link, QColor(64, 156, 255));
    // Has to follow the calls above: setColor() without a group writes every group, Disabled
    // included, and would overwrite this grey.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(110, 110, 115));
    return p;
}

QPalette paletteForScheme(ColorScheme scheme, const QPalette &desktop)
{
    // Lightness runs from 0 to 255 and is the mean of the largest and smallest RGB components: the
    // window of darkPalette(), (22, 22, 24), gives 23 and counts as dark, while (240, 240, 240)
    // gives 240 and counts as light.
    const bool desktopDark = desktop.color(QPalette::Window).lightness() < 128;
    switch (scheme) {
    case ColorScheme::PreferDark: return desktopDark ? desktop : darkPalette();
    case ColorScheme::PreferLight: return desktopDark ? QApplication::style()->standardPalette() : desktop;
    case ColorScheme::NoPreference: break;
    }
    return desktop;
}

bool darkAppearance()
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QColor systemColor(SystemColor which)
{
    const QPalette palette = QGuiApplication::palette();
    const bool dark = darkAppearance();
    const QColor text = palette.color(QPalette::WindowText);
    switch (which) {
    case SystemColor::Label: return withAlpha(text, 0.85);
    case SystemColor::SecondaryLabel: return withAlpha(text, dark ? 0.55 : 0.5);
    case SystemColor::TertiaryLabel: return withAlpha(text, 0.26);
    case SystemColor::Separator: return withAlpha(text, dark ? 0.15 : 0.1);
    case SystemColor::ControlBackground: return palette.color(QPalette::Base);
    case SystemColor::Accent: return palette.color(QPalette::Highlight);
    case SystemColor::Green: return vivid(dark, qRgb(52, 199, 89), qRgb(48, 209, 88));
    case SystemColor::Teal: return vivid(dark, qRgb(48, 176, 199), qRgb(64, 200, 224));
    case SystemColor::Pink: return vivid(dark, qRgb(255, 45, 85), qRgb(255, 55, 95));
    case SystemColor::Orange: return vivid(dark, qRgb(255, 149, 0), qRgb(255, 159, 10));
    case SystemColor::Red: return vivid(dark, qRgb(255, 59, 48), qRgb(255, 69, 58));
    case SystemColor::White: return Qt::white;
    }
    return text;
}

void setTextColor(QWidget &widget, SystemColor which)
{
    paintText(widget, which);
    // TextColorKeeper has no Q_OBJECT, so findChild() cannot search by its type; the object name
    // identifies it and justifies the cast. A deeper search could return the keeper of a child
    // widget instead.
    auto *keeper = static_cast<TextColorKeeper *>(
        widget.findChild<QObject *>(TextColorKeeper::name(), Qt::FindDirectChildrenOnly));
    if (keeper)
        keeper->which = which;
    else
        new TextColorKeeper(widget, which);
}

} // namespace platform
