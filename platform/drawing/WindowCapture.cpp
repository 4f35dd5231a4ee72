#include "platform/drawing/WindowCapture.h"

#include <QBuffer>
#include <QByteArray>
#include <QLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWidget>

namespace platform {

namespace {

QStyleOptionTitleBar titleBarOption(const QWidget &window)
{
    QStyleOptionTitleBar option;
    option.initFrom(&window);
    // Drawn as the front window, the way a user sees it while using it.
    // Styles read the active look from the title bar's own state.
    option.state |= QStyle::State_Active | QStyle::State_Enabled;
    option.titleBarState = Qt::WindowActive | QStyle::State_Active;
    option.palette.setCurrentColorGroup(QPalette::Active);
    option.text = window.windowTitle();
    // Styles draw the close button only for windows with a system menu.
    option.titleBarFlags = window.windowFlags() | Qt::WindowSystemMenuHint;
    option.subControls = QStyle::SC_TitleBarLabel;
    if (window.windowFlags().testFlag(Qt::WindowCloseButtonHint))
        option.subControls |= QStyle::SC_TitleBarCloseButton;
    option.activeSubControls = QStyle::SC_None;
    return option;
}

} // namespace

QImage captureWindow(QWidget &window)
{
    // grab() renders at the window's own pixel ratio, so the style's cached
    // drawings stay crisp; a window that was never shown is laid out first.
    if (window.layout())
        window.layout()->activate();
    const QPixmap contents = window.grab();
    const qreal ratio = contents.devicePixelRatio();

    QStyleOptionTitleBar option = titleBarOption(window);
    QStyle *style = window.style();
    const int titleHeight = style->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window);
    option.rect = QRect(0, 0, window.width(), titleHeight);

    const QSize size(window.width(), titleHeight + window.height());
    QImage picture(size * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(window.palette().color(QPalette::Window));

    QPainter painter(&picture);
    painter.setFont(window.font());
    style->drawComplexControl(QStyle::CC_TitleBar, &option, &painter, &window);
    painter.drawPixmap(QPoint(0, titleHeight), contents);
    painter.end();
    return picture;
}

QByteArray encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace platform
