// The picker window in the light and the dark appearance, at pixel ratio 1
// and 2, rendered as snapshot mode renders it and read back by pixel.
#include "tests/AppearanceFixture.h"

#include "KeloDrop/App.h"
#include "KeloDrop/DropView.h"
#include "KeloDrop/Snapshot.h"

#include <QFile>
#include <QLabel>

using appearance::over;
using appearance::Picture;
using platform::SystemColor;
using platform::systemColor;

namespace {

// The picker, built and shown as the program does it, on the screen of
// `ratio`. Its endings are switched off.
struct Picker {
    explicit Picker(qreal ratio)
    {
        app.handOff = [](const QList<QUrl> &) {};
        app.cancel = [] {};
        app.applicationDidFinishLaunching();
        placed = appearance::moveToScreen(window(), ratio);
    }
    QWidget &window() const { return *app.window(); }
    DropView &dropView() const { return *app.dropView(); }
    QLabel &label(const char *name) const { return *window().findChild<QLabel *>(QLatin1String(name)); }

    App app;
    bool placed = false;
};

// The zone's fill colour as it ends up on screen.
QColor zoneFill(bool hot, const QColor &window)
{
    if (!hot)
        return over(systemColor(SystemColor::ControlBackground), window);
    QColor accent = systemColor(SystemColor::Accent);
    accent.setAlphaF(0.1f);
    return over(accent, window);
}

} // namespace

class TestDropAppearance : public QObject {
    Q_OBJECT

    static void appearanceByRatio()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<qreal>("ratio");
        for (const bool dark : {false, true})
            for (const qreal ratio : {1.0, 2.0})
                QTest::addRow("%s@%gx", dark ? "dark" : "light", ratio) << dark << ratio;
    }

    // Window, texts, symbol and zone of the resting picker in the current
    // application palette.
    static void verifyRestingLook(const Picker &picker, const Picture &picture, bool dark)
    {
        const QColor window = picture.at(picture.device(QRect(6, picture.titleHeight + 6, 1, 1)).center());
        QCOMPARE(window, QApplication::palette().color(QPalette::Window));
        QCOMPARE(window.lightness() < 128, dark);

        const QColor heading = picture.ink(picture.area(picker.label("heading")), window);
        APPEARANCE_COMPARE_COLOR("heading", heading, over(systemColor(SystemColor::Label), window), 3);
        QCOMPARE(heading.lightness() > window.lightness(), dark);
        APPEARANCE_COMPARE_COLOR("or", picture.ink(picture.area(picker.label("or")), window),
                                 over(systemColor(SystemColor::SecondaryLabel), window), 3);
        APPEARANCE_COMPARE_COLOR("note", picture.ink(picture.area(picker.label("note")), window),
                                 over(systemColor(SystemColor::SecondaryLabel), window), 3);

        const DropView &zone = picker.dropView();
        const QRect zoneArea = picture.area(zone);
        const QColor fill = zoneFill(false, window);
        const QPoint insideFrame = zoneArea.topLeft() + QPoint(int(12 * picture.ratio), zoneArea.height() / 2);
        APPEARANCE_COMPARE_COLOR("zone fill", picture.at(insideFrame), fill, 1);
        APPEARANCE_COMPARE_COLOR("main", picture.ink(picture.area(*zone.mainLabel()), fill),
                                 over(systemColor(SystemColor::Label), fill), 3);
        APPEARANCE_COMPARE_COLOR("sub", picture.ink(picture.area(*zone.subLabel()), fill),
                                 over(systemColor(SystemColor::SecondaryLabel), fill), 3);
        APPEARANCE_COMPARE_COLOR("symbol", picture.ink(picture.area(*zone.icon()), fill),
                                 over(systemColor(SystemColor::SecondaryLabel), fill), 3);
    }

    // Across the zone's top edge, in every column through the middle of a
    // dash: window, then the 2-point line (over the window, then over the
    // fill), then the fill, each band exactly `ratio` device pixels per
    // point, with nothing in between.
    static void verifyCrispFrame(const Picture &picture, const DropView &zone, bool hot)
    {
        const QRect area = picture.area(zone);
        const int r = int(picture.ratio);
        const QColor window = picture.at(area.topLeft() + QPoint(0, 0));
        const QColor fill = zoneFill(hot, window);
        const QColor line = hot ? systemColor(SystemColor::Accent) : systemColor(SystemColor::TertiaryLabel);
        const QColor lineOnWindow = over(line, window);
        const QColor lineOnFill = over(line, fill);
        QVERIFY(appearance::distance(lineOnWindow, window) > 12);

        int dashColumns = 0;
        for (int x = area.left() + 16 * r; x < area.right() - 16 * r; ++x) {
            // Only columns wholly inside a dash, clear of its flat ends.
            bool inside = true;
            for (int dx = -1; dx <= 1; ++dx)
                inside = inside && appearance::distance(picture.at({x + dx, area.top() + r}), lineOnWindow) <= 2;
            if (!inside)
                continue;
            ++dashColumns;
            for (int depth = 0; depth < 5 * r; ++depth) {
                const QColor expected = depth < r ? window : depth < 2 * r ? lineOnWindow : depth < 3 * r ? lineOnFill : fill;
                const QColor actual = picture.at({x, area.top() + depth});
                QVERIFY2(appearance::distance(actual, expected) <= 2,
                         qPrintable(QStringLiteral("column %1 depth %2: got %3, expected %4")
                                        .arg(x - area.left())
                                        .arg(depth)
                                        .arg(actual.name(), expected.name())));
            }
        }
        // Each 8-point dash gives about 6 points of clean columns.
        QVERIFY2(dashColumns >= 5 * 6 * r, qPrintable(QString::number(dashColumns)));
    }

private slots:
    void look_data() { appearanceByRatio(); }

    void look()
    {
        QFETCH(bool, dark);
        QFETCH(qreal, ratio);
        appearance::switchPalette(appearance::palette(dark));
        Picker picker(ratio);
        QVERIFY(picker.placed);

        const Picture picture = appearance::capture(picker.window());
        QCOMPARE(picture.ratio, ratio);
        verifyRestingLook(picker, picture, dark);
        verifyCrispFrame(picture, picker.dropView(), false);
    }

    // The drag-over picture that KELO_DROP_SNAPSHOT_HOT asks for, written
    // by the snapshot code and read back from the file.
    void dragOverSnapshot_data() { appearanceByRatio(); }

    void dragOverSnapshot()
    {
        QFETCH(bool, dark);
        QFETCH(qreal, ratio);
        appearance::switchPalette(appearance::palette(dark));
        Picker picker(ratio);
        QVERIFY(picker.placed);
        showDragOver(picker.window(), picker.dropView());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picker.png"));
        QVERIFY(snapshot(picker.window(), QFile::encodeName(path)));

        QImage image(path);
        QVERIFY(!image.isNull());
        image.setDevicePixelRatio(ratio);
        const Picture picture(image, picker.window());
        QCOMPARE(picture.image.size(), (QSizeF(picker.window().width(), picker.window().height() + picture.titleHeight) * ratio).toSize());

        // The accent is the palette's highlight, at full strength on the
        // dashes and at a tenth over the window inside.
        QCOMPARE(systemColor(SystemColor::Accent), appearance::palette(dark).color(QPalette::Highlight));
        verifyCrispFrame(picture, picker.dropView(), true);

        // The badge is the red of the appearance, painted now.
        const QLabel *ghost = picker.window().findChild<QLabel *>(QStringLiteral("dragGhost"));
        QVERIFY(ghost);
        const QPoint badgeCentre = ghost->mapTo(&picker.window(), QPoint(115, 33)) + QPoint(0, picture.titleHeight);
        const QRect beside = picture.device(QRect(badgeCentre + QPoint(-8, -1), QSize(2, 2)));
        APPEARANCE_COMPARE_COLOR("badge", picture.commonest(beside), systemColor(SystemColor::Red), 1);
    }

    // A desktop switched to the other appearance while the picker is up:
    // everything painted follows at once, texts and symbol included.
    void followsPaletteChange_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light to dark") << true;
        QTest::newRow("dark to light") << false;
    }

    void followsPaletteChange()
    {
        QFETCH(bool, dark);
        appearance::switchPalette(appearance::palette(!dark));
        Picker picker(1);
        QVERIFY(picker.placed);
        appearance::capture(picker.window());

        appearance::switchPalette(appearance::palette(dark));
        const Picture picture = appearance::capture(picker.window());
        verifyRestingLook(picker, picture, dark);
    }

    // At pixel ratio 2 the picture is drawn anew, not enlarged: edges of
    // texts and symbol are half as wide against the shapes, and every widget
    // keeps its place and size in points.
    void crispAndSameGeometryAtTwice_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void crispAndSameGeometryAtTwice()
    {
        QFETCH(bool, dark);
        appearance::switchPalette(appearance::palette(dark));
        Picker picker(1);
        QVERIFY(picker.placed);
        const QColor window = QApplication::palette().color(QPalette::Window);
        const QColor fill = zoneFill(false, window);
        appearance::verifyCrispAndSameGeometryAtTwice(picker.window(), {
            {"heading", &picker.label("heading"), window, over(systemColor(SystemColor::Label), window)},
            {"main", picker.dropView().mainLabel(), fill, over(systemColor(SystemColor::Label), fill)},
            {"symbol", picker.dropView().icon(), fill, over(systemColor(SystemColor::SecondaryLabel), fill)},
        });
    }
};

KELO_APPEARANCE_TEST_MAIN(TestDropAppearance)
#include "tst_appearance.moc"
