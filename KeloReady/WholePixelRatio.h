#pragma once

#include <QPainter>
#include <QTransform>

#include <cmath>
#include <optional>

// The pixel ratio `painter` paints at, when it is a whole number and the
// painter's origin lies on a whole device pixel: then a picture drawn once
// at that ratio, copied in, gives exactly the pixels drawing in place gives.
inline std::optional<int> wholePixelRatio(const QPainter &painter)
{
    const QTransform device = painter.deviceTransform();
    const qreal ratio = device.m11();
    if (device.type() <= QTransform::TxScale && device.m22() == ratio && ratio >= 1 && ratio == std::round(ratio)
        && device.dx() == std::round(device.dx()) && device.dy() == std::round(device.dy()))
        return int(ratio);
    return std::nullopt;
}
