// The readiness header's 44 x 44 application icon is never blank: the
// product's own icon where the icon theme has it, else the theme's generic
// application icon, else one drawn in the window's palette; at pixel ratio
// 1 and 2. The icon themes are folders written by the test.
#include "tests/AppearanceFixture.h"

#include "KeloReady/UseReadyWindow.h"
#include "tests/support/FakeDesktop.h"

#include <QDir>
#include <QIcon>
#include <QLabel>

#include <memory>

using appearance::Picture;
using platform::SystemColor;
using platform::systemColor;
using namespace std::chrono_literals;

namespace {

// The desktop the windows are handed: it records the places and pages
// their buttons open instead of opening them.
FakeDesktop &desktop()
{
    static FakeDesktop fake;
    return fake;
}

const QString ThemeName = QStringLiteral("kelo-test");
const QColor ProductColor(200, 30, 150);
const QColor GenericColor(30, 160, 60);

// Writes an icon theme into `root` with, for each name, a plain square PNG
// of its colour at 48 and 96 pixels.
bool writeTheme(const QString &root, const QList<std::pair<QString, QColor>> &icons)
{
    const QDir theme(root + u'/' + ThemeName);
    QByteArray index = "[Icon Theme]\nName=Kelo test\nDirectories=48x48/apps,96x96/apps\n";
    for (const int size : {48, 96}) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        index += QStringLiteral("\n[%1]\nSize=%2\nType=Fixed\n").arg(folder).arg(size).toUtf8();
        if (!theme.mkpath(folder))
            return false;
        for (const auto &[name, color] : icons) {
            QImage image(size, size, QImage::Format_ARGB32);
            image.fill(color);
            if (!image.save(theme.filePath(folder + u'/' + name + QStringLiteral(".png"))))
                return false;
        }
    }
    QFile file(theme.filePath(QStringLiteral("index.theme")));
    return file.open(QIODevice::WriteOnly) && file.write(index) == index.size();
}

// Only the theme folders under `root` are searched: no system theme, no
// unthemed fallback folder such as /usr/share/pixmaps.
void useThemesIn(const QString &root)
{
    QIcon::setThemeSearchPaths({root});
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(ThemeName);
}

// A shown readiness window for the product "Brindol" with one missing item,
// on the screen of `ratio`.
struct Ready {
    explicit Ready(qreal ratio)
    {
        ReadyItem item(u"写真"_qs, u"中の画像を開いて、記録を消すため"_qs, u"x-test:"_qs, [] { return false; });
        ready = std::make_unique<UseReadyWindow>(desktop(), u"Brindol"_qs, u"画像のあるフォルダを開く"_qs,
                                                 QList<ReadyItem>{item},
                                                 u"選んだ画像だけを、この PC の中で書き換えます。"_qs, 1h);
        ready->show();
        placed = ready->window() && appearance::moveToScreen(window(), ratio);
    }
    QWidget &window() const { return *ready->window(); }
    QLabel &icon() const { return *window().findChild<QLabel *>(QStringLiteral("icon")); }

    std::unique_ptr<UseReadyWindow> ready;
    bool placed = false;
};

// Of the icon's pixels, the share that differs from the window behind it.
qreal coverage(const Picture &picture, const QRect &area, const QColor &window)
{
    int differing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            differing += appearance::distance(picture.at(QPoint(x, y)), window) > 8;
    return qreal(differing) / (area.width() * area.height());
}

} // namespace

class TestReadyIcon : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString themes(const char *which) const { return m_dir.filePath(QLatin1String(which)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(themes("none")));
        QVERIFY(writeTheme(themes("generic"), {{u"application-x-executable"_qs, GenericColor}}));
        QVERIFY(writeTheme(themes("both"),
                           {{u"brindol"_qs, ProductColor}, {u"application-x-executable"_qs, GenericColor}}));
    }

    void cleanup() { appearance::switchPalette(appearance::lightPalette()); }

    // What the theme offers decides the picture; without either icon the
    // drawn one fills the square in the palette's accent, with a window
    // outline in the colour of text on the accent.
    void neverBlank_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QColor>("expected"); // the icon's commonest colour; invalid: the accent
        for (const qreal ratio : {1.0, 2.0}) {
            QTest::addRow("product and generic icon@%gx", ratio) << "both" << false << ratio << ProductColor;
            QTest::addRow("generic icon only@%gx", ratio) << "generic" << false << ratio << GenericColor;
            for (const bool dark : {false, true})
                QTest::addRow("no icon, %s@%gx", dark ? "dark" : "light", ratio)
                    << "none" << dark << ratio << QColor();
        }
    }

    void neverBlank()
    {
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        QFETCH(qreal, ratio);
        QFETCH(QColor, expected);
        useThemesIn(m_dir.filePath(theme));
        appearance::switchPalette(appearance::palette(dark));
        Ready ready(ratio);
        QVERIFY(ready.placed);
        QCOMPARE(ready.icon().size(), QSize(44, 44));

        const Picture picture = appearance::capture(ready.window());
        QCOMPARE(picture.ratio, ratio);
        const QRect area = picture.area(ready.icon());
        const QColor window = QApplication::palette().color(QPalette::Window);
        const qreal covered = coverage(picture, area, window);
        QVERIFY2(covered > 0.6, qPrintable(QString::number(covered)));

        const QColor accent = systemColor(SystemColor::Accent);
        APPEARANCE_COMPARE_COLOR("icon", picture.commonest(area), expected.isValid() ? expected : accent, 1);
        if (!expected.isValid())
            APPEARANCE_COMPARE_COLOR("window outline", picture.ink(area, accent),
                                     QApplication::palette().color(QPalette::HighlightedText), 3);
    }

    // The drawn icon is drawn anew at ratio 2, not a ratio-1 picture
    // enlarged, and follows the palette while the window is up.
    void drawnIconIsCrispAndFollowsThePalette()
    {
        useThemesIn(themes("none"));
        Ready ready(1);
        QVERIFY(ready.placed);
        const QColor window = QApplication::palette().color(QPalette::Window);
        const QColor lightAccent = systemColor(SystemColor::Accent);
        const Picture at1 = appearance::capture(ready.window());
        QVERIFY(appearance::moveToScreen(ready.window(), 2));
        const Picture at2 = appearance::capture(ready.window());
        appearance::verifySharperAtTwice(at1, at2, {{"icon", &ready.icon(), window, lightAccent}});

        appearance::switchPalette(appearance::darkPalette());
        const QColor darkAccent = systemColor(SystemColor::Accent);
        QVERIFY(darkAccent != lightAccent);
        const Picture dark = appearance::capture(ready.window());
        APPEARANCE_COMPARE_COLOR("icon", dark.commonest(dark.area(ready.icon())), darkAccent, 1);
    }
};

KELO_APPEARANCE_TEST_MAIN(TestReadyIcon)
#include "tst_ready_icon.moc"
