#include "platform/drawing/Colors.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QStyle>
#include <QApplication>
#include <QWidget>

namespace platform {

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QColor vivid(bool dark, QRgb light, QRgb darkTint)
{
    return QColor::fromRgb(dark ? darkTint : light);
}

void paintText(QWidget &widget, SystemColor which)
{
    const QColor color = systemColor(which);
    QPalette palette = widget.palette();
    if (palette.isBrushSet(QPalette::Active, QPalette::WindowText) && palette.color(QPalette::WindowText) == color
        && palette.color(QPalette::ButtonText) == color)
        return;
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
        return false;
    }
};

} // namespace

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(42, 46, 50));
    p.setColor(QPalette::WindowText, QColor(252, 252, 252));
    p.setColor(QPalette::Base, QColor(27, 30, 32));
    p.setColor(QPalette::AlternateBase, QColor(35, 38, 41));
    p.setColor(QPalette::Text, QColor(252, 252, 252));
    p.setColor(QPalette::Button, QColor(49, 54, 59));
    p.setColor(QPalette::ButtonText, QColor(252, 252, 252));
    p.setColor(QPalette::Highlight, QColor(61, 174, 233));
    p.setColor(QPalette::HighlightedText, QColor(252, 252, 252));
    p.setColor(QPalette::Light, QColor(64, 70, 76));
    p.setColor(QPalette::Midlight, QColor(56, 62, 67));
    p.setColor(QPalette::Mid, QColor(37, 40, 44));
    p.setColor(QPalette::Dark, QColor(24, 27, 29));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::ToolTipBase, QColor(49, 54, 59));
    p.setColor(QPalette::ToolTipText, QColor(252, 252, 252));
    p.setColor(QPalette::PlaceholderText, QColor(161, 169, 177));
    p.setColor(QPalette::Link, QColor(29, 153, 243));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 113, 116));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(110, 113, 116));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 113, 116));
    return p;
}

QPalette paletteForScheme(ColorScheme scheme, const QPalette &desktop)
{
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
    auto *keeper = static_cast<TextColorKeeper *>(
        widget.findChild<QObject *>(TextColorKeeper::name(), Qt::FindDirectChildrenOnly));
    if (keeper)
        keeper->which = which;
    else
        new TextColorKeeper(widget, which);
}

} // namespace platform
