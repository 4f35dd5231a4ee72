// The picker's snapshot on a real X server in a KDE session whose colour
// scheme is dark or light: the desktop's colours reach the program the way
// they reach any Qt program there (Qt's own KDE theme reads the scheme from
// kdeglobals), and the picture follows them.
#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace e2e;

namespace {

struct Scheme {
    QColor window;
    QColor text;
    QColor view;
    QColor selection;
};

const Scheme Dark{{42, 46, 50}, {252, 252, 252}, {27, 30, 32}, {61, 174, 233}};
const Scheme Light{{239, 240, 241}, {35, 38, 41}, {252, 252, 252}, {233, 120, 40}};

QByteArray rgb(const QColor &color)
{
    return QByteArray::number(color.red()) + ',' + QByteArray::number(color.green()) + ','
           + QByteArray::number(color.blue());
}

// A KDE colour scheme as Plasma writes it into kdeglobals.
QByteArray kdeglobals(const Scheme &scheme)
{
    QByteArray text;
    const auto group = [&](const char *name, const QColor &background) {
        text += QByteArray("[Colors:") + name + "]\nBackgroundNormal=" + rgb(background)
                + "\nForegroundNormal=" + rgb(name == QByteArray("Selection") ? QColor(252, 252, 252) : scheme.text)
                + "\n\n";
    };
    group("Window", scheme.window);
    group("View", scheme.view);
    group("Button", scheme.window);
    group("Selection", scheme.selection);
    group("Tooltip", scheme.window);
    return text;
}

int distance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

} // namespace

class AppearanceEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The drag-over snapshot taken in a KDE session with `scheme`.
    QImage snapshot(const QString &name, const Scheme &scheme)
    {
        const QString config = m_dir.filePath(name);
        if (!QDir().mkpath(config))
            return {};
        QFile file(config + QStringLiteral("/kdeglobals"));
        if (!file.open(QIODevice::WriteOnly) || file.write(kdeglobals(scheme)) < 0)
            return {};
        file.close();

        const QString picture = m_dir.filePath(name + QStringLiteral(".png"));
        QProcessEnvironment environment = displayEnvironment();
        for (const char *variable : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "KDEHOME", "KDEDIRS"})
            environment.remove(QString::fromLatin1(variable));
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        environment.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("KELO_DROP_SNAPSHOT"), picture);
        environment.insert(QStringLiteral("KELO_DROP_SNAPSHOT_HOT"), QStringLiteral("1"));
        Program picker(QStringLiteral(KELO_DROP), {}, environment);
        if (!picker.waitForExit(10000) || !picker.exitedCleanly() || !picker.stdoutBytes().isEmpty()
            || !picker.stderrBytes().isEmpty())
            return {};
        return QImage(picture);
    }

private slots:
    void followsTheDesktopScheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void followsTheDesktopScheme()
    {
        QFETCH(bool, dark);
        const Scheme &scheme = dark ? Dark : Light;
        const QImage picture = snapshot(QString::fromLatin1(QTest::currentDataTag()), scheme);
        QVERIFY2(!picture.isNull(), "no picture, or output, an error text or a bad ending");

        // Below the title bar the window has the scheme's window colour.
        const auto windowRow = [&](int y) {
            return picture.pixelColor(4, y) == scheme.window && picture.pixelColor(picture.width() - 5, y) == scheme.window;
        };
        int top = 0;
        while (top < picture.height() / 4 && !(windowRow(top) && windowRow(top + 4)))
            ++top;
        QVERIFY2(top < picture.height() / 4, "no rows in the window colour");

        // The lit drop zone's dashes are the scheme's selection colour.
        int frameTop = top;
        const int middle = picture.width() / 2;
        while (frameTop < picture.height() && picture.pixelColor(middle, frameTop) != scheme.selection
               && picture.pixelColor(middle + 5, frameTop) != scheme.selection)
            ++frameTop;
        QVERIFY2(frameTop < picture.height() / 2, "no dashes in the selection colour");

        // The heading between the two is drawn in the scheme's text colour
        // (light on dark, dark on light).
        QColor ink = scheme.window;
        for (int y = top; y < frameTop; ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (distance(picture.pixelColor(x, y), scheme.window) > distance(ink, scheme.window))
                    ink = picture.pixelColor(x, y);
        QVERIFY2(distance(ink, scheme.text) <= 40, qPrintable(ink.name()));
    }
};

QTEST_GUILESS_MAIN(AppearanceEndToEnd)
#include "tst_appearance_e2e.moc"
