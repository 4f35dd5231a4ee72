// Both programs in Wayland sessions under the desktops' own compositors,
// GNOME's mutter and KDE's KWin, driven as a user drives them: the pointer
// and keys go in through the X server the compositor is nested on, drags
// come from native Wayland clients and from X11 clients on XWayland. The
// readiness window's places there: tst_access_places_wayland_e2e.cpp.
#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QScopeGuard>

#include <algorithm>
#include <csignal>
#include <memory>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

using namespace e2e;

namespace {

const QString PickerClass = QStringLiteral("KeloDrop");
const QString ReadyClass = QStringLiteral("KeloReady");
const QString Prompt = QStringLiteral("このフォルダの画像を消す");

QString arg(int value)
{
    return QString::number(value);
}

// Makes the session named by the test row the one the e2e helpers work in.
bool enterSession(const QByteArray &variable)
{
    const QByteArray state = qgetenv(variable.constData());
    qputenv("KELO_E2E_STATE", state);
    return !state.isEmpty() && QFile::exists(QFile::decodeName(state) + QStringLiteral("/display"));
}

// The session's rows: each test runs in both desktops' sessions.
void addSessions()
{
    QTest::addColumn<QByteArray>("session");
    QTest::newRow("GNOME (mutter)") << QByteArray("KELO_E2E_GNOME");
    QTest::newRow("KDE Plasma (KWin)") << QByteArray("KELO_E2E_KDE");
}

// How the user picks the colour scheme in the session's desktop.
enum class SchemeSetting {
    GSettings,  // GNOME's color-scheme key, which GNOME's and GTK's portals read
    KdeGlobals, // KDE's colour scheme in kdeglobals, as Plasma's colours page writes it
};

} // namespace

Q_DECLARE_METATYPE(SchemeSetting)

namespace {

// The desktop's folder chooser sessions: GNOME's and KDE's Wayland sessions
// with their own portal back ends, and an X session with GTK's.
void addChooserSessions()
{
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QString>("chooserProgram");
    QTest::addColumn<QString>("sourcePlatform");
    QTest::addColumn<SchemeSetting>("schemeSetting");
    // Where a path is typed: 0 for anywhere in the chooser, else the
    // location field's height above the chooser's bottom edge.
    QTest::addColumn<int>("locationField");
    QTest::newRow("GNOME (mutter, GNOME's portal)")
        << QByteArray("KELO_E2E_GNOME") << QStringLiteral("xdg-desktop-portal-gnome") << QStringLiteral("wayland")
        << SchemeSetting::GSettings << 0;
    QTest::newRow("KDE Plasma (KWin, KDE's portal)")
        << QByteArray("KELO_E2E_KDE") << QStringLiteral("xdg-desktop-portal-kde") << QStringLiteral("wayland")
        << SchemeSetting::KdeGlobals << 68;
    QTest::newRow("X11 (openbox, GTK's portal)")
        << QByteArray("KELO_E2E_XPORTAL") << QStringLiteral("xdg-desktop-portal-gtk") << QStringLiteral("xcb")
        << SchemeSetting::GSettings << 0;
}

// Sets the session's colour scheme the way the desktop's settings do.
bool setDarkScheme(SchemeSetting setting, bool dark)
{
    bool ok = false;
    if (setting == SchemeSetting::GSettings) {
        run(QStringLiteral("gsettings"),
            {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"),
             dark ? QStringLiteral("prefer-dark") : QStringLiteral("default")},
            &ok);
        return ok;
    }
    QFile scheme(dark ? QStringLiteral("/usr/share/color-schemes/BreezeDark.colors")
                      : QStringLiteral("/usr/share/color-schemes/BreezeLight.colors"));
    QFile globals(qEnvironmentVariable("KELO_E2E_STATE") + QStringLiteral("/config/kdeglobals"));
    if (!scheme.open(QIODevice::ReadOnly) || !globals.open(QIODevice::WriteOnly))
        return false;
    globals.write(scheme.readAll());
    globals.write(dark ? "\n[General]\nColorScheme=BreezeDark\n" : "\n[General]\nColorScheme=BreezeLight\n");
    globals.close();
    // What Plasma's colours page sends once it has written the scheme:
    // the palette changed.
    run(QStringLiteral("dbus-send"),
        {QStringLiteral("--session"), QStringLiteral("--type=signal"), QStringLiteral("/KGlobalSettings"),
         QStringLiteral("org.kde.KGlobalSettings.notifyChange"), QStringLiteral("int32:0"), QStringLiteral("int32:0")},
        &ok);
    return ok;
}

// The process id of the program that shows a push button `text` in a
// window of its own, as a screen reader finds it (tests/e2e/a11y_client.py);
// 0 when none comes up.
qint64 processShowingButton(const QString &program, const QString &text)
{
    QProcess client;
    client.setProcessEnvironment(displayEnvironment());
    client.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KELO_A11Y_CLIENT), QStringLiteral("shown"), program, QStringLiteral("push button"), text});
    if (!client.waitForFinished(30000) || client.exitCode() != 0) {
        qWarning().noquote() << "a11y_client:" << client.readAllStandardError();
        return 0;
    }
    return client.readAllStandardOutput().trimmed().toLongLong();
}

// Presses push button `text` of `program` through its Press action, as a
// screen reader does.
bool pressButton(const QString &program, const QString &text)
{
    QProcess client;
    client.setProcessEnvironment(displayEnvironment());
    client.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KELO_A11Y_CLIENT), QStringLiteral("press"), program, QStringLiteral("push button"), text});
    return client.waitForFinished(30000) && client.exitCode() == 0;
}

// The part of the screen that a new window took since `before`: what
// changed more than a gradient's dithering and is not black (GNOME's nested
// compositor draws shadows black).
QRect newArea(const QImage &before, const QImage &after)
{
    QRect area;
    for (int y = 0; y < after.height(); y += 2) {
        for (int x = 0; x < after.width(); x += 2) {
            const QColor now = after.pixelColor(x, y);
            const QColor then = before.pixelColor(x, y);
            const int change = std::max({std::abs(now.red() - then.red()), std::abs(now.green() - then.green()),
                                         std::abs(now.blue() - then.blue())});
            if (change > 24 && now.red() + now.green() + now.blue() > 0)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// A window's own colour, a few pixels in from its left edge halfway down.
QColor backgroundOf(quint64 window)
{
    const QRect client = clientGeometry(window);
    return grabScreen().pixelColor(client.left() + 3, client.center().y());
}

// A point on the title of a window standing in `area`.
bool clickAt(QPoint point)
{
    return input({"mousemove", arg(point.x()), arg(point.y()), "sleep", "0.1", "click", "1"});
}

QPoint titleOf(const QRect &area)
{
    return QPoint(area.center().x(), area.top() + 14);
}

bool looksDark(quint64 window)
{
    return backgroundOf(window).lightness() < 80;
}

bool looksLight(quint64 window)
{
    return backgroundOf(window).lightness() > 180;
}

#define ENTER_SESSION()                                                                                            \
    QFETCH(QByteArray, session);                                                                                   \
    QVERIFY2(enterSession(session), "the Wayland session fixture is not running")

// The screen's available area as the compositor tells X11 clients.
QRect workArea()
{
    const QByteArray value = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(QString::fromUtf8(value));
    if (!m.hasMatch()) {
        // KWin names none on XWayland: the whole screen, as it has no panel.
        const QString root = QString::fromUtf8(run(QStringLiteral("xwininfo"), {QStringLiteral("-root")}));
        const auto field = [&root](const QString &label) {
            return QRegularExpression(label + QStringLiteral(":\\s+(\\d+)")).match(root).captured(1).toInt();
        };
        return QRect(0, 0, field(QStringLiteral("Width")), field(QStringLiteral("Height")));
    }
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

QByteArray windowProperty(quint64 window, const QString &name)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), name});
}

// The middle of the drag source's magenta area on `screen`; null when it
// is not there.
QPoint markedPoint(const QImage &screen)
{
    QRect found;
    for (int y = 0; y < screen.height(); y += 4) {
        for (int x = 0; x < screen.width(); x += 4) {
            if (screen.pixelColor(x, y) == QColor(255, 0, 255))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found.width() > 40 && found.height() > 40 ? found.center() : QPoint();
}

QByteArray fileUri(const QByteArray &path)
{
    return QUrl::fromLocalFile(QString::fromUtf8(path)).toEncoded();
}

} // namespace

class WaylandEndToEnd : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QByteArray make(const QByteArray &name) { return makeFile(m_dir.path(), name); }

    // The picker started in the session, shown and in front.
    static quint64 startPicker()
    {
        const quint64 window = waitForWindow(PickerClass, 15000);
        if (window && !QTest::qWaitFor([window] { return activeWindow() == window; }, 10000))
            qWarning() << "the picker is not the active window";
        return window;
    }

    // Drags `paths` from another application (a native Wayland client, or
    // an X11 one on XWayland, by `sourcePlatform`) onto the picker's drop
    // zone. The source, which hands over the paths after the drop, stays
    // until the caller lets it go; sourceAnswered() then tells whether it
    // heard "copy".
    std::unique_ptr<Program> dragOnto(quint64 window, const QList<QByteArray> &paths, const QString &sourcePlatform)
    {
        // The source comes up where its compositor puts it, native ones
        // anywhere: found on the screen by its colour.
        QProcessEnvironment sourceEnvironment = displayEnvironment();
        sourceEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), sourcePlatform);
        sourceEnvironment.insert(QStringLiteral("KELO_DRAG_SOURCE_MARKED"), QStringLiteral("1"));
        QStringList uris;
        for (const QByteArray &path : paths)
            uris.append(QString::fromLatin1(fileUri(path)));
        auto source = std::make_unique<Program>(QStringLiteral(KELO_DRAG_SOURCE), uris, sourceEnvironment);
        m_sourceSaid.clear();
        if (!QTest::qWaitFor([&] { return sourceSaid(*source, "shown\n"); }, 15000)) {
            qWarning() << "the drag source did not come up";
            return source;
        }
        QPoint start;
        if (!QTest::qWaitFor([&] { return !(start = markedPoint(grabScreen())).isNull(); }, 5000)) {
            qWarning() << "the drag source is not on the screen";
            return source;
        }
        // Inside the drop zone, near its top-left corner: clear of a source
        // the compositor put in the middle of the screen.
        const QPoint target = clientGeometry(window).topLeft() + QPoint(40, 100);
        if (!input({"mousemove", arg(start.x()), arg(start.y()), "sleep", "0.2", "mousedown", "1", "sleep", "0.2",
                    "mousemove", arg(start.x() + 20), arg(start.y() + 20), "sleep", "0.2", "mousemove",
                    arg((start.x() + target.x()) / 2), arg((start.y() + target.y()) / 2), "sleep", "0.2",
                    "mousemove", arg(target.x() - 10), arg(target.y()), "sleep", "0.2", "mousemove",
                    arg(target.x()), arg(target.y()), "sleep", "0.3", "mouseup", "1"}))
            qWarning() << "xdotool failed";
        return source;
    }

    QByteArray m_sourceSaid;

    bool sourceSaid(Program &source, const QByteArray &line)
    {
        m_sourceSaid += source.process.readAllStandardOutput();
        return m_sourceSaid.contains(line);
    }

    // Return in the picker brings up the desktop's own chooser, in its own
    // process; returns where it stands on the screen, or a null rectangle.
    QRect openDesktopChooser(quint64 window, qint64 pickerPid, const QString &chooserProgram)
    {
        // The picker drawn, the pointer out of the way.
        if (!input({"mousemove", "0", "0"}) || !QTest::qWaitFor([window] { return looksLight(window) || looksDark(window); }))
            return {};
        const QImage before = grabScreen();
        if (!input({"key", "Return"}))
            return {};
        const qint64 chooser = processShowingButton(chooserProgram, Prompt);
        if (chooser <= 0 || chooser == pickerPid) {
            qWarning() << "no chooser of" << chooserProgram << "came up";
            return {};
        }
        // Not a dialog of the picker's own.
        if (const QList<quint64> windows = windowsOfClass(PickerClass); windows != QList<quint64>{window}) {
            qWarning() << "the picker opened a window of its own:" << windows << "besides" << window;
            return {};
        }
        QRect area;
        QRect last;
        const bool settled = QTest::qWaitFor([&] {
            last = std::exchange(area, newArea(before, grabScreen()));
            return area.height() > 150 && area == last;
        }, 10000);
        return settled ? area : QRect();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    }

    // The picker runs on XWayland: centred by itself, in front, with the
    // compositor's own title bar, which offers no maximising or resizing.
    // Its close button ends it with nothing on stdout.
    void pickerCentredInFrontAndClosed_data() { addSessions(); }
    void pickerCentredInFrontAndClosed()
    {
        ENTER_SESSION();
        Program picker(QStringLiteral(KELO_DROP));
        const quint64 window = startPicker();
        QVERIFY(window);
        QCOMPARE(activeWindow(), window);
        const QRect frame = frameGeometry(window);
        const QRect client = clientGeometry(window);
        QVERIFY2(frame.top() < client.top(), "no title bar drawn by the compositor");
        const QRect area = workArea();
        QVERIFY(area.isValid());
        // The frame, title bar included, is what stands in the middle.
        QTRY_VERIFY2((frameGeometry(window).center() - area.center()).manhattanLength() <= 2,
                     qPrintable(QStringLiteral("frame at %1,%2").arg(frameGeometry(window).x()).arg(frameGeometry(window).y())));
        const QByteArray actions = windowProperty(window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
        QVERIFY2(actions.contains("_NET_WM_ACTION_CLOSE"), actions.constData());
        QVERIFY2(!actions.contains("_NET_WM_ACTION_MAXIMIZE") && !actions.contains("_NET_WM_ACTION_RESIZE"),
                 actions.constData());
        QVERIFY(closeThroughWindowManager(window));
        E2E_VERIFY_ENDED(picker, 10000, QByteArray());
    }

    // A drag from another application onto the drop zone gives exactly the
    // acceptable paths: from a native Wayland client under both
    // compositors, and from an X11 client on XWayland under mutter.
    void dropGivesAcceptablePaths_data()
    {
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<QString>("sourcePlatform");
        QTest::newRow("GNOME, native Wayland source") << QByteArray("KELO_E2E_GNOME") << QStringLiteral("wayland");
        QTest::newRow("GNOME, X11 source on XWayland") << QByteArray("KELO_E2E_GNOME") << QStringLiteral("xcb");
        QTest::newRow("KDE, native Wayland source") << QByteArray("KELO_E2E_KDE") << QStringLiteral("wayland");
    }

    void dropGivesAcceptablePaths()
    {
        ENTER_SESSION();
        QFETCH(QString, sourcePlatform);
        const QByteArray png = make("写真 one.png");
        const QByteArray text = make("notes.txt");
        const QByteArray webp = make("two.WEBP");

        Program picker(QStringLiteral(KELO_DROP));
        const quint64 window = startPicker();
        QVERIFY(window);
        const std::unique_ptr<Program> source = dragOnto(window, {png, text, webp}, sourcePlatform);
        E2E_VERIFY_ENDED(picker, 10000, png + '\0' + webp);
        QTRY_VERIFY_WITH_TIMEOUT(sourceSaid(*source, "copy\n"), 5000);
    }

    // Return opens the desktop's own chooser, through its portal, in the
    // chooser's own process, with the confirming text; a folder typed there
    // and confirmed is exactly what the host reads.
    void desktopChooserTakesTypedFolder_data() { addChooserSessions(); }
    void desktopChooserTakesTypedFolder()
    {
        ENTER_SESSION();
        QFETCH(QString, chooserProgram);
        // Typed through the compositor: KWin passes on no key for a
        // character outside its keyboard map, so the name keeps to ASCII.
        const QByteArray folder = QFile::encodeName(m_dir.filePath(QStringLiteral("chosen ") + QString::fromLatin1(session)));
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        Program picker(QStringLiteral(KELO_DROP));
        const quint64 window = startPicker();
        QVERIFY(window);
        const QRect chooser = openDesktopChooser(window, picker.process.processId(), chooserProgram);
        QVERIFY(!chooser.isNull());
        QFETCH(int, locationField);
        if (locationField) {
            // KDE's: its location field, above the buttons, takes the path
            // in place of what it shows.
            const QPoint field(chooser.center().x(), chooser.bottom() - locationField);
            QVERIFY(input({"mousemove", arg(field.x()), arg(field.y()), "sleep", "0.1", "click", "--repeat", "3", "1"}));
        } else {
            // GNOME's and GTK's take a typed path anywhere; the compositors
            // give a window of another program no keyboard at once, so the
            // user clicks its title first.
            QVERIFY(clickAt(titleOf(chooser)));
        }
QVERIFY(input({"type", "--delay", "50", QString::fromUtf8(folder) + QLatin1Char('/')}));
        QVERIFY(input({"key", "Return"}));
        if (locationField) {
            // There Return only opens the folder typed; its confirming
            // button, pressed as a screen reader presses it, chooses it.
            QVERIFY(pressButton(chooserProgram, Prompt));
        }
        E2E_VERIFY_ENDED(picker, 15000, folder);
    }

    // Cancelled, the chooser leaves the picker as it was: it stays, and a
    // drop afterwards is taken.
    void cancelledDesktopChooserLeavesDropWorking_data() { addChooserSessions(); }
    void cancelledDesktopChooserLeavesDropWorking()
    {
        ENTER_SESSION();
        QFETCH(QString, chooserProgram);
        QFETCH(QString, sourcePlatform);
        const QByteArray png = make("after cancel.png");
        Program picker(QStringLiteral(KELO_DROP));
        const quint64 window = startPicker();
        QVERIFY(window);
        const QImage before = grabScreen();
        const QRect chooser = openDesktopChooser(window, picker.process.processId(), chooserProgram);
        QVERIFY(!chooser.isNull());
        const QPoint title = titleOf(chooser);
        QVERIFY(clickAt(title));
        QVERIFY(input({"key", "Escape"}));
        // The chooser's place shows what was there before it.
        QTRY_COMPARE_WITH_TIMEOUT(grabScreen().pixelColor(title), before.pixelColor(title), 10000);
        QVERIFY(picker.process.state() == QProcess::Running);
        const std::unique_ptr<Program> source = dragOnto(window, {png}, sourcePlatform);
        E2E_VERIFY_ENDED(picker, 10000, png);
        QTRY_VERIFY_WITH_TIMEOUT(sourceSaid(*source, "copy\n"), 5000);
    }

    // Closing the picker while its chooser is up ends it as a close does,
    // with nothing written, and takes the chooser down with it.
    void closingPickerTakesChooserDown_data() { addChooserSessions(); }
    void closingPickerTakesChooserDown()
    {
        ENTER_SESSION();
        QFETCH(QString, chooserProgram);
        Program picker(QStringLiteral(KELO_DROP));
        const quint64 window = startPicker();
        QVERIFY(window);
        const QImage before = grabScreen();
        const QRect chooser = openDesktopChooser(window, picker.process.processId(), chooserProgram);
        QVERIFY(!chooser.isNull());
        QVERIFY(closeThroughWindowManager(window));
        E2E_VERIFY_ENDED(picker, 10000, QByteArray());
        const QPoint title = titleOf(chooser);
        QTRY_COMPARE_WITH_TIMEOUT(grabScreen().pixelColor(title), before.pixelColor(title), 10000);
    }

    // The desktop's dark scheme makes both windows dark, and switching it
    // while they run switches them.
    void darkSchemeFollowed_data() { addChooserSessions(); }
    void darkSchemeFollowed()
    {
        ENTER_SESSION();
        QFETCH(SchemeSetting, schemeSetting);
        QVERIFY(setDarkScheme(schemeSetting, true));
        const auto light = qScopeGuard([schemeSetting] { setDarkScheme(schemeSetting, false); });
        Program picker(QStringLiteral(KELO_DROP));
        const quint64 pickerWindow = startPicker();
        QVERIFY(pickerWindow);
        Program ready(QStringLiteral(KELO_READY), {QStringLiteral("写真=") + m_dir.filePath(QStringLiteral("not yet"))});
        const quint64 readyWindow = waitForWindow(ReadyClass, 15000);
        QVERIFY(readyWindow);
        QTRY_VERIFY_WITH_TIMEOUT(looksDark(pickerWindow) && looksDark(readyWindow), 10000);

        QVERIFY(setDarkScheme(schemeSetting, false));
        QTRY_VERIFY_WITH_TIMEOUT(looksLight(pickerWindow) && looksLight(readyWindow), 10000);
        QVERIFY(setDarkScheme(schemeSetting, true));
        QTRY_VERIFY_WITH_TIMEOUT(looksDark(pickerWindow) && looksDark(readyWindow), 10000);

        QVERIFY(closeThroughWindowManager(pickerWindow));
        E2E_VERIFY_ENDED(picker, 10000, QByteArray());
        QVERIFY(closeThroughWindowManager(readyWindow));
        E2E_VERIFY_ENDED(ready, 10000, QByteArray());
    }
};

QTEST_GUILESS_MAIN(WaylandEndToEnd)
#include "tst_wayland_e2e.moc"
