#pragma once

// Both appearances and both pixel ratios in one test process: two off-screen
// screens side by side, at pixel ratio 1 and 2, and a dark palette of the
// kind a dark desktop theme hands to Qt programs. Pictures are read back by
// pixel, in device pixels.
#include "platform/application/Application.h"
#include "platform/drawing/Colors.h"
#include "platform/drawing/WindowCapture.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>

namespace appearance {

// A dark theme's palette, with an orange highlight so that the accent is
// seen to come from the palette and not from a built-in blue.
inline QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(42, 46, 50));
    p.setColor(QPalette::WindowText, QColor(252, 252, 252));
    p.setColor(QPalette::Base, QColor(27, 30, 32));
    p.setColor(QPalette::AlternateBase, QColor(35, 38, 41));
    p.setColor(QPalette::Text, QColor(252, 252, 252));
    p.setColor(QPalette::Button, QColor(49, 54, 59));
    p.setColor(QPalette::ButtonText, QColor(252, 252, 252));
    p.setColor(QPalette::Highlight, QColor(233, 120, 40));
    p.setColor(QPalette::HighlightedText, QColor(252, 252, 252));
    p.setColor(QPalette::Light, QColor(64, 70, 76));
    p.setColor(QPalette::Midlight, QColor(56, 62, 67));
    p.setColor(QPalette::Mid, QColor(37, 40, 44));
    p.setColor(QPalette::Dark, QColor(24, 27, 29));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::ToolTipBase, QColor(49, 54, 59));
    p.setColor(QPalette::ToolTipText, QColor(252, 252, 252));
    p.setColor(QPalette::PlaceholderText, QColor(161, 169, 177));
    return p;
}

inline QPalette lightPalette()
{
    return QApplication::style()->standardPalette();
}

inline QPalette palette(bool dark)
{
    return dark ? darkPalette() : lightPalette();
}

// Sets the application palette the way a desktop theme change reaches a
// running program: inside the event loop, where Qt passes it on to every
// window, on a later turn of the loop (outside the loop it only changes
// what new widgets get).
inline void switchPalette(const QPalette &palette)
{
    QTimer::singleShot(0, qApp, [palette] {
        QApplication::setPalette(palette);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    QApplication::exec();
}

inline QScreen *screenWithRatio(qreal ratio)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio)
            return screen;
    return nullptr;
}

// Moves a window onto the screen of the given pixel ratio, as a user drags
// a window to another monitor.
inline bool moveToScreen(QWidget &window, qreal ratio)
{
    QScreen *screen = screenWithRatio(ratio);
    if (!screen)
        return false;
    window.setScreen(screen);
    window.move(screen->geometry().topLeft() + QPoint(40, 40));
    QCoreApplication::processEvents();
    return window.devicePixelRatioF() == ratio;
}

// `top` painted source-over onto the opaque `bottom`.
inline QColor over(const QColor &top, const QColor &bottom)
{
    const qreal a = top.alphaF();
    const auto mix = [a](int t, int b) { return int(std::lround(t * a + b * (1 - a))); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

inline int distance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

inline QByteArray describe(const char *what, const QColor &actual, const QColor &expected)
{
    return QStringLiteral("%1: got %2, expected %3")
        .arg(QLatin1String(what), actual.name(), expected.name())
        .toUtf8();
}

// Fails unless the two colours are within `tolerance` on every channel.
#define APPEARANCE_COMPARE_COLOR(what, actual, expected, tolerance)                                                   \
    QVERIFY2(appearance::distance((actual), (expected)) <= (tolerance),                                              \
             appearance::describe((what), (actual), (expected)).constData())

// A window rendered the way snapshot mode renders it: title bar, then the
// contents, at the window's pixel ratio.
struct Picture {
    explicit Picture(QImage picture, const QWidget &window)
        : image(std::move(picture))
        , ratio(image.devicePixelRatio())
        , titleHeight(int(std::lround(image.height() / ratio)) - window.height())
        , window(&window)
    {
    }

    // `widget`'s area in the picture, in device pixels.
    QRect area(const QWidget &widget) const
    {
        const QPoint topLeft = widget.mapTo(window, QPoint(0, 0)) + QPoint(0, titleHeight);
        return device(QRect(topLeft, widget.size()));
    }

    // A rectangle in the window's points (title bar included) in device pixels.
    QRect device(const QRect &points) const
    {
        return QRectF(QPointF(points.topLeft()) * ratio, QSizeF(points.size()) * ratio).toAlignedRect();
    }

    QColor at(QPoint point) const { return image.pixelColor(point); }

    // The pixel in `area` that differs most from `paper`: the ink where it
    // covers a whole pixel.
    QColor ink(const QRect &area, const QColor &paper) const
    {
        QColor best = paper;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (distance(image.pixelColor(x, y), paper) > distance(best, paper))
                    best = image.pixelColor(x, y);
        return best;
    }

    // The colour most pixels in `area` have.
    QColor commonest(const QRect &area) const
    {
        std::map<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[image.pixel(x, y)];
        return QColor(std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) {
                          return a.second < b.second;
                      })->first);
    }

    // Of the pixels in `area` that `ink` touches on `paper`, the share that
    // it covers only in part: the width of the edges against the size of
    // the shapes. A crisp rendering at twice the ratio halves it; a picture
    // scaled up from a coarser one keeps it.
    qreal softness(const QRect &area, const QColor &paper, const QColor &ink) const
    {
        const qreal full = distance(ink, paper);
        int touched = 0;
        int partly = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const qreal covered = distance(image.pixelColor(x, y), paper) / full;
                if (covered > 0.1) {
                    ++touched;
                    if (covered < 0.9)
                        ++partly;
                }
            }
        return touched ? qreal(partly) / touched : 1.0;
    }

    QImage image;
    qreal ratio;
    int titleHeight;
    const QWidget *window;
};

inline Picture capture(QWidget &window)
{
    return Picture(platform::captureWindow(window), window);
}

// Every widget in the window with its geometry in the window's points.
inline QList<std::pair<QString, QRect>> geometries(const QWidget &window)
{
    QList<std::pair<QString, QRect>> all{{QStringLiteral("window"), QRect(QPoint(), window.size())}};
    for (const QWidget *child : window.findChildren<QWidget *>()) {
        // Hidden parts (a scroll area's unused scroll bars) show nothing.
        if (!child->isVisibleTo(&window))
            continue;
        const QString name = QString::fromLatin1(child->metaObject()->className()) + u'/' + child->objectName();
        all.append({name, QRect(child->mapTo(&window, QPoint(0, 0)), child->size())});
    }
    return all;
}

// A widget whose edges are compared at both ratios: its `ink` on `paper`.
struct InkedPart {
    const char *name;
    const QWidget *widget;
    QColor paper;
    QColor ink;
};

// Each part's edges in `at2` must be far less soft than in `at1`: drawn
// anew at ratio 2, not a ratio-1 picture enlarged.
inline void verifySharperAtTwice(const Picture &at1, const Picture &at2, const QList<InkedPart> &parts)
{
    for (const InkedPart &part : parts) {
        const qreal soft1 = at1.softness(at1.area(*part.widget), part.paper, part.ink);
        const qreal soft2 = at2.softness(at2.area(*part.widget), part.paper, part.ink);
        QVERIFY2(soft2 < 0.8 * soft1, qPrintable(QStringLiteral("%1: %2 at 1x, %3 at 2x")
                                                      .arg(QLatin1String(part.name))
                                                      .arg(soft1)
                                                      .arg(soft2)));
    }
}

// Moves `window` from the ratio-1 screen to the ratio-2 one: every widget
// keeps its geometry in points, and each of `parts` is drawn anew there
// (verifySharperAtTwice).
inline void verifyCrispAndSameGeometryAtTwice(QWidget &window, std::initializer_list<InkedPart> parts)
{
    const auto pointsAt1 = geometries(window);
    const Picture at1 = capture(window);
    QVERIFY(moveToScreen(window, 2));
    QCOMPARE(geometries(window), pointsAt1);
    verifySharperAtTwice(at1, capture(window), parts);
}

// Points the off-screen platform at two screens: pixel ratio 1 (the
// primary) and 2, side by side. Call before the application is made.
inline bool useTwoScreens(const QTemporaryDir &dir)
{
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(R"({"screens": [
        {"name": "one", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "dpr": 1},
        {"name": "two", "x": 1280, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "dpr": 2}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    qunsetenv("QT_SCALE_FACTOR");
    return true;
}

} // namespace appearance

// A test main on two off-screen screens, with the application made as the
// programs make it.
#define KELO_APPEARANCE_TEST_MAIN(TestObject)                                                                          \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        QTemporaryDir dir;                                                                                             \
        if (!appearance::useTwoScreens(dir))                                                                           \
            return 1;                                                                                                  \
        qunsetenv("KELO_DROP_SNAPSHOT");                                                                               \
        platform::createApplication(argc, argv, platform::Screen::Display);                                            \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
