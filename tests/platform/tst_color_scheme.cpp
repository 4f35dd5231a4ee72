// The colour scheme the desktop tells (its portal's, or the GTK theme its
// settings daemon publishes over XSETTINGS), which of the two is followed,
// and the palette each scheme gives the programs.
#include "platform/drawing/Colors.h"
#include "platform/linux/ColorSchemeDecision.h"
#include "platform/linux/PortalAnswers.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QStyle>
#include <QTest>

#include <cmath>

using platform::ColorScheme;
using platform::SystemColor;

// Qt's meta-type system carries the cells of the test tables from addColumn to QFETCH, so a type
// used as a column has to be known to it. The macro specialises a Qt template and therefore stands
// outside any namespace.
Q_DECLARE_METATYPE(ColorScheme)
Q_DECLARE_METATYPE(SystemColor)
Q_DECLARE_METATYPE(platform::XSettings)

namespace {

// The tests below count the style's standard palette as the light one: the row "no preference,
// light" keeps it and expects a window lightness of at least 128.
QPalette desktopPalette(bool dark)
{
    return dark ? platform::darkPalette() : QApplication::style()->standardPalette();
}

// Relative luminance as WCAG defines it: 0 for black, 1 for white, as the three weights add up to
// 1. Alpha is ignored, so a translucent colour has to go through over() first.
double luminance(const QColor &color)
{
    // Undoes the sRGB curve, which is linear near black and a power above that; a channel of 0.5
    // gives about 0.214.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// Flattens a translucent colour onto what lies beneath it. The bottom is taken as opaque and the
// result is opaque: black at alpha 0.5 over white gives 0 * 0.5 + 1 * 0.5 = 0.5 in each channel.
QColor over(const QColor &top, const QColor &bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// The contrast ratio of `ink` drawn on the window's colour.
double contrast(SystemColor ink)
{
    // Read from the application's current palette, so a caller sets the palette it wants measured
    // before calling.
    const QColor paper = QApplication::palette().color(QPalette::Window);
    const double a = luminance(over(platform::systemColor(ink), paper));
    const double b = luminance(paper);
    // The lighter of the two goes on top, so the ratio is at least 1 whether the ink is darker or
    // lighter than the paper. Black on white gives 1.05 / 0.05 = 21, and the added 0.05 keeps a
    // black paper from dividing by zero.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

// Each test has a _data twin that fills its table, and Qt Test runs the test once per row. The
// tables follow a scheme on its way: read from either source, chosen between the two, then turned
// into a palette whose contrast is measured. Only the last test changes the application's palette.
class TestColorScheme : public QObject {
    Q_OBJECT

private slots:
    void schemeFromPortalValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("dark") << QVariant(1u) << ColorScheme::PreferDark;
        QTest::newRow("light") << QVariant(2u) << ColorScheme::PreferLight;
        QTest::newRow("no preference") << QVariant(0u) << ColorScheme::NoPreference;
        // The number can come wrapped in further D-Bus variants, so unwrapping has to go on until
        // a plain value is left; taking off a single layer would fail the next row.
        QTest::newRow("dark, variant in a variant")
            << QVariant::fromValue(QDBusVariant(QVariant(1u))) << ColorScheme::PreferDark;
        QTest::newRow("dark, three variants deep")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u)))))
            << ColorScheme::PreferDark;
        QTest::newRow("light, variant in a variant")
            << QVariant::fromValue(QDBusVariant(QVariant(2u))) << ColorScheme::PreferLight;
        QTest::newRow("signed number") << QVariant(1) << ColorScheme::PreferDark;
        QTest::newRow("unknown number") << QVariant(7u) << ColorScheme::NoPreference;
        // QVariant would convert both the text "1" and true to the number 1, which means dark.
        // These two rows hold the reading to the value's type, not to what it converts to.
        QTest::newRow("text") << QVariant(QStringLiteral("1")) << ColorScheme::NoPreference;
        QTest::newRow("truth value") << QVariant(true) << ColorScheme::NoPreference;
        QTest::newRow("nothing") << QVariant() << ColorScheme::NoPreference;
    }

    void schemeFromPortalValue()
    {
        QFETCH(QVariant, value);
        QFETCH(ColorScheme, scheme);
        QCOMPARE(platform::colorSchemeFromValue(value), scheme);
    }

    // The installed themes (Debian's gnome-themes-extra, mate-themes,
    // GTK's own), and others of Debian that name themselves so.
    void darkThemeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        // "dark" counts in any letter case as a word of its own, set off by a hyphen, colon,
        // underscore or space, or by a capital as in DarkCold. BlackMATE, Blackbird and the two
        // Inverse themes are dark without having the word.
        for (const char *dark : {"Adwaita-dark", "BlackMATE", "HighContrastInverse", "ContrastHighInverse",
                                 "Adwaita:dark", "Breeze-Dark", "Materia-dark-compact", "Yaru-dark", "Orchis-Dark",
                                 "Mint-Y-Dark-Aqua", "DarkCold", "Blackbird", "Greybird-dark", "Theme_Dark",
                                 "Adwaita dark", "dark", "ADWAITA-DARK"})
            QTest::newRow(dark) << QString::fromLatin1(dark) << true;
        // Arc-Darker, Adwaitadark and Shadowdark contain the letters but not the word, so a plain
        // substring search would fail here. The empty name gets a tag of its own so that its row
        // can be told apart in the output.
        for (const char *light :
             {"Adwaita", "HighContrast", "ContrastHigh", "Menta", "BlueMenta", "Blue-Submarine", "GreenLaguna",
              "TraditionalOk", "TraditionalGreen", "YaruOk", "Breeze", "Greybird", "Arc-Darker", "Raleigh", "Default",
              "Adwaitadark", "Shadowdark", ""})
            QTest::newRow(*light ? light : "no name") << QString::fromLatin1(light) << false;
    }

    void darkThemeName()
    {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QCOMPARE(platform::isDarkThemeName(name), dark);
    }

    void schemeFromXSettings_data()
    {
        QTest::addColumn<platform::XSettings>("settings");
        QTest::addColumn<ColorScheme>("scheme");
        const QByteArray theme = "Net/ThemeName";
        const QByteArray preferDark = "Gtk/ApplicationPreferDarkTheme";
        using Value = platform::XSettingValue;
        QTest::newRow("no settings") << platform::XSettings{} << ColorScheme::NoPreference;
        // A light theme name gives no preference, not PreferLight; no row of this table expects
        // PreferLight.
        QTest::newRow("light theme") << platform::XSettings{{theme, Value(QByteArray("Adwaita"))}}
                                     << ColorScheme::NoPreference;
        QTest::newRow("dark theme") << platform::XSettings{{theme, Value(QByteArray("Adwaita-dark"))}}
                                    << ColorScheme::PreferDark;
        QTest::newRow("light theme, dark preferred")
            << platform::XSettings{{theme, Value(QByteArray("Adwaita"))}, {preferDark, Value(std::int32_t(1))}}
            << ColorScheme::PreferDark;
        // Either sign of dark is enough: a preference of 0 does not take back what the theme's
        // name says.
        QTest::newRow("dark theme, dark not preferred")
            << platform::XSettings{{theme, Value(QByteArray("BlackMATE"))}, {preferDark, Value(std::int32_t(0))}}
            << ColorScheme::PreferDark;
        QTest::newRow("dark preferred, no theme") << platform::XSettings{{preferDark, Value(std::int32_t(1))}}
                                                  << ColorScheme::PreferDark;
        // A value of the wrong type under a known key is passed over as if the key were not there.
        QTest::newRow("theme name as an integer") << platform::XSettings{{theme, Value(std::int32_t(1))}}
                                                  << ColorScheme::NoPreference;
        QTest::newRow("preference as a string") << platform::XSettings{{preferDark, Value(QByteArray("1"))}}
                                                << ColorScheme::NoPreference;
        // The escape ends at the hyphen, so the name is the byte 0xFF followed by "-dark". A byte
        // that is not UTF-8 must not make the whole name be dropped.
        QTest::newRow("theme name not UTF-8") << platform::XSettings{{theme, Value(QByteArray("\xff-dark"))}}
                                              << ColorScheme::PreferDark;
    }

    void schemeFromXSettings()
    {
        QFETCH(platform::XSettings, settings);
        QFETCH(ColorScheme, scheme);
        QCOMPARE(platform::colorSchemeFromXSettings(settings), scheme);
    }

    // The portal's scheme wins wherever it tells one.
    void followedScheme_data()
    {
        QTest::addColumn<ColorScheme>("portal");
        QTest::addColumn<ColorScheme>("gtkSettings");
        QTest::addColumn<ColorScheme>("followed");
        const ColorScheme none = ColorScheme::NoPreference;
        const ColorScheme dark = ColorScheme::PreferDark;
        const ColorScheme light = ColorScheme::PreferLight;
        QTest::newRow("portal none, GTK none") << none << none << none;
        QTest::newRow("portal none, GTK dark") << none << dark << dark;
        QTest::newRow("portal dark, GTK none") << dark << none << dark;
        QTest::newRow("portal dark, GTK dark") << dark << dark << dark;
        // Tells precedence from a mere search for dark in either source, which would pass the rows
        // above.
        QTest::newRow("portal light, GTK dark") << light << dark << light;
        QTest::newRow("portal light, GTK none") << light << none << light;
    }

    void followedScheme()
    {
        QFETCH(ColorScheme, portal);
        QFETCH(ColorScheme, gtkSettings);
        QFETCH(ColorScheme, followed);
        QCOMPARE(platform::followedColorScheme(portal, gtkSettings), followed);
    }

    void paletteForScheme_data()
    {
        // The scheme and desktopDark are what goes in; dark and desktopKept are what is expected
        // of the palette that comes out.
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<bool>("desktopDark");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("desktopKept");
        // The desktop's palette is kept where no scheme is asked for or where it already fits the
        // one asked for, and replaced only where the two disagree.
        QTest::newRow("dark asked, light desktop palette") << ColorScheme::PreferDark << false << true << false;
        QTest::newRow("dark asked, dark desktop palette") << ColorScheme::PreferDark << true << true << true;
        QTest::newRow("no preference, light") << ColorScheme::NoPreference << false << false << true;
        QTest::newRow("no preference, dark") << ColorScheme::NoPreference << true << true << true;
        QTest::newRow("light asked, dark desktop palette") << ColorScheme::PreferLight << true << false << false;
        QTest::newRow("light asked, light desktop palette") << ColorScheme::PreferLight << false << false << true;
    }

    void paletteForScheme()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(bool, desktopDark);
        QFETCH(bool, dark);
        QFETCH(bool, desktopKept);
        const QPalette desktop = desktopPalette(desktopDark);
        const QPalette chosen = platform::paletteForScheme(scheme, desktop);
        // Lightness runs from 0 to 255, so 128 parts dark from light in the middle.
        QCOMPARE(chosen.color(QPalette::Window).lightness() < 128, dark);
        // Compares whole palettes, not just the window colour, so a kept palette has to come back
        // with its other colours unchanged too.
        QCOMPARE(chosen == desktop, desktopKept);
        // Text stays readable on its window either way.
        QCOMPARE(chosen.color(QPalette::WindowText).lightness() < 128, !dark);
    }

    // Texts, marks and separators stand out of the dark window at least as
    // much as out of the light one.
    void darkContrastAsGoodAsLight_data()
    {
        QTest::addColumn<SystemColor>("ink");
        QTest::newRow("label") << SystemColor::Label;
        QTest::newRow("secondary label") << SystemColor::SecondaryLabel;
        QTest::newRow("tertiary label") << SystemColor::TertiaryLabel;
        QTest::newRow("separator") << SystemColor::Separator;
        QTest::newRow("accent") << SystemColor::Accent;
    }

    void darkContrastAsGoodAsLight()
    {
        QFETCH(SystemColor, ink);
        // contrast() measures against the palette in force, so each measurement follows its own
        // setPalette; the light one comes first as the yardstick.
        QApplication::setPalette(desktopPalette(false));
        const double light = contrast(ink);
        QApplication::setPalette(platform::paletteForScheme(ColorScheme::PreferDark, desktopPalette(false)));
        // Makes sure the switch took hold; otherwise the light palette would be measured twice and
        // the comparison would pass without testing anything.
        QVERIFY(platform::darkAppearance());
        const double dark = contrast(ink);
        // Put back before the comparison, as a failing QVERIFY2 returns from the function at once
        // and would leave the dark palette set.
        QApplication::setPalette(desktopPalette(false));
        // Leaves five percent of leeway: where the light contrast is 4.0, a dark one of 3.8 still
        // passes.
        QVERIFY2(dark >= light * 0.95, qPrintable(QStringLiteral("dark %1, light %2").arg(dark).arg(light)));
    }
};

// Makes the application object before the tests run; the style and the palettes used above depend
// on it.
QTEST_MAIN(TestColorScheme)
#include "tst_color_scheme.moc"
