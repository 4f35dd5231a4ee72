// The readiness window in the light and the dark appearance, at pixel ratio
// 1 and 2, rendered with its title bar and read back by pixel.
#include "tests/AppearanceFixture.h"

#include "KeloReady/StatusMark.h"
#include "KeloReady/UseReadyWindow.h"

#include <QLabel>

#include <memory>

using appearance::over;
using appearance::Picture;
using platform::SystemColor;
using platform::systemColor;
using namespace std::chrono_literals;

namespace {

// A shown readiness window with one granted item, one missing item and one
// missing recommended item. Its tick is an hour away, so that what a test
// sees was painted by the window as it stands, never by a rebuild.
struct Ready {
    explicit Ready(qreal ratio)
    {
        QList<ReadyItem> items;
        for (int i = 0; i < 3; ++i) {
            ReadyItem item(u"写真%1"_qs.arg(i), u"中の画像を開いて、記録を消すため"_qs, u"x-test:"_qs,
                           [i] { return i == 0; });
            item.setRecommended(i == 2);
            items.append(item);
        }
        ready = std::make_unique<UseReadyWindow>(u"Brindol"_qs, u"画像のあるフォルダを開く"_qs, std::move(items),
                                                 u"選んだ画像だけを、この PC の中で書き換えます。"_qs, 1h);
        ready->show();
        placed = ready->window() && appearance::moveToScreen(window(), ratio);
    }
    QWidget &window() const { return *ready->window(); }
    const QWidget &named(const char *name) const
    {
        return *window().findChild<QWidget *>(QLatin1String(name));
    }
    StatusMark &mark(bool granted) const
    {
        for (StatusMark *mark : window().findChildren<StatusMark *>())
            if (mark->granted() == granted)
                return *mark;
        return *window().findChild<StatusMark *>();
    }

    std::unique_ptr<UseReadyWindow> ready;
    bool placed = false;
};

// Everything the window paints, in the current application palette.
void verifyLook(const Ready &ready, const Picture &picture, bool dark)
{
    const QColor window = picture.at(picture.device(QRect(4, picture.titleHeight + 4, 1, 1)).center());
    QCOMPARE(window, QApplication::palette().color(QPalette::Window));
    QCOMPARE(window.lightness() < 128, dark);

    const QColor label = over(systemColor(SystemColor::Label), window);
    const QColor secondary = over(systemColor(SystemColor::SecondaryLabel), window);
    const QColor heading = picture.ink(picture.area(ready.named("heading")), window);
    APPEARANCE_COMPARE_COLOR("heading", heading, label, 3);
    QCOMPARE(heading.lightness() > window.lightness(), dark);
    for (const char *name : {"purpose", "progress", "instruction"})
        APPEARANCE_COMPARE_COLOR(name, picture.ink(picture.area(ready.named(name)), window), secondary, 3);

    // The list box and what sits on it.
    const QRect list = picture.area(ready.named("itemList"));
    const QColor box = over(systemColor(SystemColor::ControlBackground), window);
    APPEARANCE_COMPARE_COLOR("list", picture.commonest(list), box, 1);
    APPEARANCE_COMPARE_COLOR("name", picture.ink(picture.area(ready.named("name")), box),
                             over(systemColor(SystemColor::Label), box), 3);
    APPEARANCE_COMPARE_COLOR("why", picture.ink(picture.area(ready.named("why")), box),
                             over(systemColor(SystemColor::SecondaryLabel), box), 3);
    APPEARANCE_COMPARE_COLOR("done", picture.ink(picture.area(ready.named("done")), box),
                             over(systemColor(SystemColor::SecondaryLabel), box), 3);
    // The badge is in the accent, which is the palette's highlight.
    QCOMPARE(systemColor(SystemColor::Accent), QApplication::palette().color(QPalette::Highlight));
    APPEARANCE_COMPARE_COLOR("badge", picture.ink(picture.area(ready.named("badge")), box),
                             systemColor(SystemColor::Accent), 3);

    // Marks: the granted one filled with the appearance's green, the check
    // on it white; the missing one a ring in the tertiary label colour.
    const QRect granted = picture.area(ready.mark(true));
    APPEARANCE_COMPARE_COLOR("green mark", picture.commonest(granted), systemColor(SystemColor::Green), 1);
    APPEARANCE_COMPARE_COLOR("check", picture.ink(granted, systemColor(SystemColor::Green)), QColor(Qt::white), 3);
    const QRect missing = picture.area(ready.mark(false));
    APPEARANCE_COMPARE_COLOR("ring", picture.ink(missing, box), over(systemColor(SystemColor::TertiaryLabel), box), 3);
}

} // namespace

class TestReadyAppearance : public QObject {
    Q_OBJECT

private slots:
    void look_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<qreal>("ratio");
        for (const bool dark : {false, true})
            for (const qreal ratio : {1.0, 2.0})
                QTest::addRow("%s@%gx", dark ? "dark" : "light", ratio) << dark << ratio;
    }

    void look()
    {
        QFETCH(bool, dark);
        QFETCH(qreal, ratio);
        appearance::switchPalette(appearance::palette(dark));
        Ready ready(ratio);
        QVERIFY(ready.placed);
        const Picture picture = appearance::capture(ready.window());
        QCOMPARE(picture.ratio, ratio);
        verifyLook(ready, picture, dark);
    }

    // The desktop switches appearance while the window waits for the user:
    // the window follows at once, without waiting for its next rebuild, and
    // the green of the marks is the new appearance's.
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
        Ready ready(1);
        QVERIFY(ready.placed);
        const QColor greenBefore = systemColor(SystemColor::Green);
        appearance::capture(ready.window());

        appearance::switchPalette(appearance::palette(dark));
        QVERIFY(systemColor(SystemColor::Green) != greenBefore);
        verifyLook(ready, appearance::capture(ready.window()), dark);
    }

    // At pixel ratio 2 texts and marks are drawn anew with edges half as
    // soft as at ratio 1, and every widget keeps its geometry in points.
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
        Ready ready(1);
        QVERIFY(ready.placed);
        const QColor window = QApplication::palette().color(QPalette::Window);
        const QColor box = over(systemColor(SystemColor::ControlBackground), window);
        appearance::verifyCrispAndSameGeometryAtTwice(ready.window(), {
            {"heading", &ready.named("heading"), window, over(systemColor(SystemColor::Label), window)},
            {"name", &ready.named("name"), box, over(systemColor(SystemColor::Label), box)},
            {"green mark", &ready.mark(true), box, systemColor(SystemColor::Green)},
        });
    }
};

KELO_APPEARANCE_TEST_MAIN(TestReadyAppearance)
#include "tst_ready_appearance.moc"
