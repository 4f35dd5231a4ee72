// Both programs in Wayland sessions under the desktops' own compositors,
// GNOME's mutter and KDE's KWin, driven as a user drives them: the pointer
// and keys go in through the X server the compositor is nested on, drags
// come from native Wayland clients and from X11 clients on XWayland. The
// picker is a native Wayland client there (the readiness window stays on
// XWayland): it has no X11 window to ask, so where it stands is read from
// the screen, and whether it is active from what it tells a screen reader.
// The readiness window's places there: tst_access_places_wayland_e2e.cpp.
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

// Whether the session runs the picker as a native Wayland client: its
// type is Wayland.
bool nativeWaylandSession()
{
    QFile env(qEnvironmentVariable("KELO_E2E_STATE") + QStringLiteral("/env"));
    return env.open(QIODevice::ReadOnly) && env.readAll().contains("\nXDG_SESSION_TYPE=wayland\n");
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
    // The keys that take the keyboard from where the chooser puts it to a
    // field that takes a typed path, and those that choose the folder
    // typed there: GNOME's and GTK's take a path typed anywhere ("/" opens
    // their location field) and Return chooses it; KDE's starts on its
    // confirming button, two fields after its location field, and Return
    // there only opens the folder typed.
    QTest::addColumn<QStringList>("toLocation");
    QTest::addColumn<QStringList>("toChoose");
    const QStringList none;
    const QStringList choose{QStringLiteral("Return")};
    QTest::newRow("GNOME (mutter, GNOME's portal)")
        << QByteArray("KELO_E2E_GNOME") << QStringLiteral("xdg-desktop-portal-gnome") << QStringLiteral("wayland")
        << SchemeSetting::GSettings << none << choose;
    QTest::newRow("KDE Plasma (KWin, KDE's portal)")
        << QByteArray("KELO_E2E_KDE") << QStringLiteral("xdg-desktop-portal-kde") << QStringLiteral("wayland")
        << SchemeSetting::KdeGlobals << QStringList{"shift+Tab", "shift+Tab", "ctrl+a"}
        << QStringList{"Return", "Tab", "Tab", "Return"};
    QTest::newRow("X11 (openbox, GTK's portal)")
        << QByteArray("KELO_E2E_XPORTAL") << QStringLiteral("xdg-desktop-portal-gtk") << QStringLiteral("xcb")
        << SchemeSetting::GSettings << none << choose;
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

// Listens, as a screen reader does, for `program` to tell that a window
// of its own became the active one; started before what brings it up.
// finished() tells whether it did.
struct ActivationHeard {
    QProcess client;

    bool listen(const QString &program)
    {
        client.setProcessEnvironment(displayEnvironment());
        client.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(KELO_A11Y_CLIENT), QStringLiteral("activated"), program, QStringLiteral("20")});
        return client.waitForStarted() && waitUntil([this] {
                   client.waitForReadyRead(50);
                   return client.canReadLine() && client.readLine() == "listening\n";
               }, 20000);
    }

    bool heard()
    {
        const bool ok = client.waitForFinished(30000) && client.exitCode() == 0;
        if (!ok)
            qWarning().noquote() << "a11y_client:" << client.readAllStandardError();
        return ok;
    }
};

// Whether a window of `program` is the active one, as it tells a screen
// reader (waits up to 20 s for it).
bool activeOnAtSpi(const QString &program)
{
    QProcess client;
    client.setProcessEnvironment(displayEnvironment());
    client.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KELO_A11Y_CLIENT), QStringLiteral("active"), program});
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

// A point on the title of a window standing in `area`.
bool clickAt(QPoint point)
{
    return input({"mousemove", arg(point.x()), arg(point.y()), "sleep", "0.1", "click", "1"});
}

QPoint titleOf(const QRect &area)
{
    return QPoint(area.center().x(), area.top() + 14);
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

// The picker as a user sees it: where its frame stands on the screen, and,
// on X11, its window there (0 for a native Wayland one, which X11 knows
// nothing of).
struct ShownPicker {
    quint64 x11 = 0;
    QRect frame;

    explicit operator bool() const { return frame.isValid(); }

    // Its own colour, a few pixels in from its left edge halfway down.
    QColor background() const
    {
        const QRect area = x11 ? clientGeometry(x11) : frame;
        return grabScreen().pixelColor(area.left() + 8, area.center().y());
    }
    bool looksDark() const { return background().lightness() < 80; }
    bool looksLight() const { return background().lightness() > 180; }

    bool isActive() const { return x11 ? activeWindow() == x11 : activeOnAtSpi(PickerClass); }

    // Closed as a user closes the active window from the keyboard: the
    // compositor's or window manager's own Alt+F4.
    bool closeFromKeyboard() const { return input({"key", "alt+F4"}); }
};

class WaylandEndToEnd : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QByteArray make(const QByteArray &name) { return makeFile(m_dir.path(), name); }

    // The picker as a screen reader user runs it: telling what it shows.
    static QProcessEnvironment pickerEnvironment()
    {
        QProcessEnvironment environment = displayEnvironment();
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        return environment;
    }

    // The picker started in the session, shown and in front: found by its
    // class on X11, else as the screen's new area once it is the active
    // window and drawn still.
    static ShownPicker startPicker(std::unique_ptr<Program> &picker)
    {
        ShownPicker shown;
        if (!input({"mousemove", "0", "0"}))
            return shown;
        // The screen at rest: an earlier window's closing (KWin fades it
        // out where the next picker comes up) is over.
        QImage before = grabScreen();
        // (Still moving after 5 s, it is the picker's chance all the same.)
        (void)QTest::qWaitFor([&before] {
            QTest::qWait(200);
            return std::exchange(before, grabScreen()) == before;
        }, 5000);
        picker = std::make_unique<Program>(QStringLiteral(KELO_DROP), QStringList(), pickerEnvironment());
        if (!nativeWaylandSession()) {
            shown.x11 = waitForWindow(PickerClass, 15000);
            if (shown.x11 && !QTest::qWaitFor([&shown] { return activeWindow() == shown.x11; }, 10000))
                qWarning() << "the picker is not the active window";
            if (shown.x11)
                shown.frame = frameGeometry(shown.x11);
            return shown;
        }
        if (!activeOnAtSpi(PickerClass)) {
            qWarning() << "the picker did not become the active window";
            return shown;
        }
        QRect last;
        QRect area;
        if (!QTest::qWaitFor([&] {
                last = std::exchange(area, newArea(before, grabScreen()));
                return area.height() > 200 && area == last;
            }, 10000)) {
            qWarning() << "the picker is not drawn on the screen";
            return shown;
        }
        shown.frame = area;
        return shown;
    }

    // Drags `paths` from another application (a native Wayland client, or
    // an X11 one on XWayland, by `sourcePlatform`) onto the picker's drop
    // zone. The source, which hands over the paths after the drop, stays
    // until the caller lets it go; sourceAnswered() then tells whether it
    // heard "copy".
    std::unique_ptr<Program> dragOnto(const ShownPicker &picker, const QList<QByteArray> &paths,
                                      const QString &sourcePlatform)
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
        // Inside the drop zone, near its left end: clear of a source the
        // compositor put in the middle of the screen. The zone starts some
        // 90 px below the frame's top (title bar, heading) and is 150 px high.
        const QPoint target = picker.frame.topLeft() + QPoint(50, 150);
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
    // process, as the active window (a screen reader hears it come up);
    // returns where it stands on the screen, or a null rectangle.
    QRect openDesktopChooser(const ShownPicker &picker, qint64 pickerPid, const QString &chooserProgram)
    {
        // The picker drawn, the pointer out of the way.
        if (!input({"mousemove", "0", "0"}) || !QTest::qWaitFor([&picker] { return picker.looksLight() || picker.looksDark(); }))
            return {};
        const QImage before = grabScreen();
        ActivationHeard activation;
        if (!activation.listen(chooserProgram))
            return {};
        if (!input({"key", "Return"}))
            return {};
        const qint64 chooser = processShowingButton(chooserProgram, Prompt);
        if (chooser <= 0 || chooser == pickerPid) {
            qWarning() << "no chooser of" << chooserProgram << "came up";
            return {};
        }
        // Not a dialog of the picker's own.
        if (picker.x11) {
            if (const QList<quint64> windows = windowsOfClass(PickerClass); windows != QList<quint64>{picker.x11}) {
                qWarning() << "the picker opened a window of its own:" << windows << "besides" << picker.x11;
                return {};
            }
        }
        if (!activation.heard()) {
            qWarning() << "the chooser came up without the keyboard";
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

    // The picker is a native Wayland client there, placed by the
    // compositor: KWin centres it (and draws its Breeze title bar, which
    // offers no maximising); mutter puts it where it has room (and Qt draws
    // the title bar). It comes up in front, and Alt+F4, the compositor's
    // close, ends it with nothing on stdout.
    void pickerPlacedInFrontAndClosed_data()
    {
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<bool>("centred");
        QTest::newRow("GNOME (mutter)") << QByteArray("KELO_E2E_GNOME") << false;
        QTest::newRow("KDE Plasma (KWin)") << QByteArray("KELO_E2E_KDE") << true;
    }
    void pickerPlacedInFrontAndClosed()
    {
        ENTER_SESSION();
        QFETCH(bool, centred);
        std::unique_ptr<Program> picker;
        const ShownPicker shown = startPicker(picker);
        QVERIFY(shown);
        QVERIFY(nativeWaylandSession());
        QCOMPARE(shown.x11, quint64(0));
        QVERIFY2(windowsOfClass(PickerClass).isEmpty(), "the picker runs on XWayland");
        const QRect area = workArea();
        QVERIFY(area.isValid());
        QVERIFY2(area.contains(shown.frame), "the picker stands partly off the screen");
        if (centred) {
            QVERIFY2((shown.frame.center() - area.center()).manhattanLength() <= 2,
                     qPrintable(QStringLiteral("frame at %1,%2").arg(shown.frame.x()).arg(shown.frame.y())));
        }
        QVERIFY(shown.isActive());
        QVERIFY(shown.closeFromKeyboard());
        E2E_VERIFY_ENDED(*picker, 10000, QByteArray());
    }

    // A drag from another application onto the drop zone gives exactly the
    // acceptable paths: from a native Wayland client under both
    // compositors. (From an X11 client on XWayland none arrives at a native
    // window under these compositors: mutter 43 hands over no data, KWin
    // 5.27 no drag.)
    void dropGivesAcceptablePaths_data()
    {
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<QString>("sourcePlatform");
        QTest::newRow("GNOME, native Wayland source") << QByteArray("KELO_E2E_GNOME") << QStringLiteral("wayland");
        QTest::newRow("KDE, native Wayland source") << QByteArray("KELO_E2E_KDE") << QStringLiteral("wayland");
    }

    void dropGivesAcceptablePaths()
    {
        ENTER_SESSION();
        QFETCH(QString, sourcePlatform);
        const QByteArray png = make("写真 one.png");
        const QByteArray text = make("notes.txt");
        const QByteArray webp = make("two.WEBP");

        std::unique_ptr<Program> picker;
        const ShownPicker shown = startPicker(picker);
        QVERIFY(shown);
        const std::unique_ptr<Program> source = dragOnto(shown, {png, text, webp}, sourcePlatform);
        E2E_VERIFY_ENDED(*picker, 10000, png + '\0' + webp);
        QTRY_VERIFY_WITH_TIMEOUT(sourceSaid(*source, "copy\n"), 5000);
    }

    // Return opens the desktop's own chooser, through its portal, in the
    // chooser's own process, with the confirming text and the keyboard: a
    // folder typed there and confirmed from the keyboard alone is exactly
    // what the host reads.
    void desktopChooserTakesTypedFolder_data() { addChooserSessions(); }
    void desktopChooserTakesTypedFolder()
    {
        ENTER_SESSION();
        QFETCH(QString, chooserProgram);
        QFETCH(QStringList, toLocation);
        QFETCH(QStringList, toChoose);
        // Typed through the compositor: KWin passes on no key for a
        // character outside its keyboard map, so the name keeps to ASCII.
        const QByteArray folder = QFile::encodeName(m_dir.filePath(QStringLiteral("chosen ") + QString::fromLatin1(session)));
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        std::unique_ptr<Program> picker;
        const ShownPicker shown = startPicker(picker);
        QVERIFY(shown);
        const QRect chooser = openDesktopChooser(shown, picker->process.processId(), chooserProgram);
        QVERIFY(!chooser.isNull());
        for (const QString &key : toLocation)
            QVERIFY(input({"key", key}));
        const QString typed = QString::fromUtf8(folder) + QLatin1Char('/');
        QVERIFY(input({"type", "--delay", "50", typed}));
        for (const QString &key : toChoose)
            QVERIFY(input({"key", "--delay", "300", key}));
        E2E_VERIFY_ENDED(*picker, 15000, folder);
    }

    // Cancelled with Escape or closed with Alt+F4, the chooser leaves the
    // picker as it was: it stays, the keyboard is back in it, and a drop
    // afterwards is taken.
    void endedDesktopChooserLeavesPickerWorking_data()
    {
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<QString>("chooserProgram");
        QTest::addColumn<QString>("sourcePlatform");
        QTest::addColumn<QString>("key");
        for (const auto &[name, variable, program, platform] :
             {std::tuple{"GNOME", "KELO_E2E_GNOME", "xdg-desktop-portal-gnome", "wayland"},
              std::tuple{"KDE Plasma", "KELO_E2E_KDE", "xdg-desktop-portal-kde", "wayland"},
              std::tuple{"X11 (openbox)", "KELO_E2E_XPORTAL", "xdg-desktop-portal-gtk", "xcb"}}) {
            for (const char *key : {"Escape", "alt+F4"}) {
                QTest::addRow("%s, %s", name, key) << QByteArray(variable) << QString::fromLatin1(program)
                                                   << QString::fromLatin1(platform) << QString::fromLatin1(key);
            }
        }
    }
    void endedDesktopChooserLeavesPickerWorking()
    {
        ENTER_SESSION();
        QFETCH(QString, chooserProgram);
        QFETCH(QString, sourcePlatform);
        QFETCH(QString, key);
        const QByteArray png = make("after cancel.png");
        std::unique_ptr<Program> picker;
        const ShownPicker shown = startPicker(picker);
        QVERIFY(shown);
        const QImage before = grabScreen();
        const QRect chooser = openDesktopChooser(shown, picker->process.processId(), chooserProgram);
        QVERIFY(!chooser.isNull());
        QVERIFY(input({"key", key}));
        // The chooser's place shows what was there before it.
        const QPoint title = titleOf(chooser);
        QTRY_COMPARE_WITH_TIMEOUT(grabScreen().pixelColor(title), before.pixelColor(title), 10000);
        QVERIFY(picker->process.state() == QProcess::Running);
        QTRY_VERIFY2_WITH_TIMEOUT(shown.isActive(), "the keyboard is not back in the picker", 10000);
        const std::unique_ptr<Program> source = dragOnto(shown, {png}, sourcePlatform);
        E2E_VERIFY_ENDED(*picker, 10000, png);
        QTRY_VERIFY_WITH_TIMEOUT(sourceSaid(*source, "copy\n"), 5000);
    }

    // Closing the picker while its chooser is up ends it as a close does,
    // with nothing written, and takes the chooser down with it. Where the
    // picker's title bar stays in view above its chooser: openbox's, and
    // under mutter Qt's own (KWin's chooser covers the picker whole, and
    // one closes the chooser first).
    void closingPickerTakesChooserDown_data()
    {
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<QString>("chooserProgram");
        QTest::newRow("GNOME (mutter, GNOME's portal)")
            << QByteArray("KELO_E2E_GNOME") << QStringLiteral("xdg-desktop-portal-gnome");
        QTest::newRow("X11 (openbox, GTK's portal)")
            << QByteArray("KELO_E2E_XPORTAL") << QStringLiteral("xdg-desktop-portal-gtk");
    }
    void closingPickerTakesChooserDown()
    {
        ENTER_SESSION();
        QFETCH(QString, chooserProgram);
        std::unique_ptr<Program> picker;
        const ShownPicker shown = startPicker(picker);
        QVERIFY(shown);
        const QImage before = grabScreen();
        const QRect chooser = openDesktopChooser(shown, picker->process.processId(), chooserProgram);
        QVERIFY(!chooser.isNull());
        if (shown.x11) {
            QVERIFY(closeThroughWindowManager(shown.x11));
        } else {
            // Qt's close button, at the right end of the title bar it draws,
            // reached in steps (a single jump there may leave the window
            // under the pointer unknown to the compositor when it clicks).
            const QPoint close(shown.frame.right() - 17, shown.frame.top() + 15);
            QVERIFY(input({"mousemove", arg(close.x() - 40), arg(close.y() + 4), "sleep", "0.1", "mousemove",
                           arg(close.x() - 10), arg(close.y()), "sleep", "0.1", "mousemove", arg(close.x()),
                           arg(close.y()), "sleep", "0.2", "click", "1"}));
        }
        E2E_VERIFY_ENDED(*picker, 10000, QByteArray());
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
        std::unique_ptr<Program> picker;
        const ShownPicker shownPicker = startPicker(picker);
        QVERIFY(shownPicker);
        Program ready(QStringLiteral(KELO_READY), {QStringLiteral("写真=") + m_dir.filePath(QStringLiteral("not yet"))});
        const quint64 readyWindow = waitForWindow(ReadyClass, 15000);
        QVERIFY(readyWindow);
        const ShownPicker shownReady{readyWindow, frameGeometry(readyWindow)};
        QTRY_VERIFY_WITH_TIMEOUT(shownPicker.looksDark() && shownReady.looksDark(), 10000);

        QVERIFY(setDarkScheme(schemeSetting, false));
        QTRY_VERIFY_WITH_TIMEOUT(shownPicker.looksLight() && shownReady.looksLight(), 10000);
        QVERIFY(setDarkScheme(schemeSetting, true));
        QTRY_VERIFY_WITH_TIMEOUT(shownPicker.looksDark() && shownReady.looksDark(), 10000);

        QVERIFY(closeThroughWindowManager(readyWindow));
        E2E_VERIFY_ENDED(ready, 10000, QByteArray());
        if (shownPicker.x11) {
            QVERIFY(closeThroughWindowManager(shownPicker.x11));
        } else {
            // Made active again by a click on its margin, then closed.
            QVERIFY(clickAt(QPoint(shownPicker.frame.left() + 10, shownPicker.frame.center().y())));
            QVERIFY(shownPicker.isActive());
            QVERIFY(shownPicker.closeFromKeyboard());
        }
        E2E_VERIFY_ENDED(*picker, 10000, QByteArray());
    }
};

QTEST_GUILESS_MAIN(WaylandEndToEnd)
#include "tst_wayland_e2e.moc"
