// The drop picker on a real X server, driven as a user drives it: real
// drags from another X client, the window manager's close button, keys.
#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

using namespace e2e;

namespace {

const QString PickerClass = QStringLiteral("KeloDrop");

QString arg(int value)
{
    return QString::number(value);
}

// Presses the mouse on the drag source and moves, with pauses like a hand
// makes, onto `target`; the button stays down.
bool pressAndHover(quint64 source, QPoint target)
{
    const QPoint start = clientGeometry(source).center();
    return xdotool({"mousemove", arg(start.x()), arg(start.y()), "sleep", "0.2", "mousedown", "1", "sleep", "0.2",
                    "mousemove", arg(start.x() + 20), arg(start.y() + 20), "sleep", "0.2", "mousemove",
                    arg(target.x() - 10), arg(target.y()), "sleep", "0.2", "mousemove", arg(target.x()),
                    arg(target.y()), "sleep", "0.3"});
}

bool release()
{
    return xdotool({"mouseup", "1"});
}

// A point inside the drop zone's frame, clear of its icon and texts: on the
// left edge of the zone, halfway down, found as the middle of the white
// (resting fill) run in the column 12 px inside the zone's left side.
QPoint restingFillPoint(const QImage &screen, const QRect &picker)
{
    const int x = picker.left() + 24 + 12;
    int first = -1;
    int last = -1;
    for (int y = picker.top(); y <= picker.bottom(); ++y) {
        if (screen.pixelColor(x, y) == QColor(Qt::white)) {
            if (first < 0)
                first = y;
            last = y;
        } else if (first >= 0 && y - last > 4) {
            break;
        }
    }
    return first < 0 ? QPoint() : QPoint(x, (first + last) / 2);
}

bool looksLit(const QColor &color)
{
    // The accent at 10 % over the window: off-white with blue ahead of red.
    return color != QColor(Qt::white) && color.blue() > color.red() + 4;
}

// The root window of the test display.
quint64 rootWindow()
{
    const QByteArray info = run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Window id: (0x[0-9a-f]+)")).match(QString::fromUtf8(info));
    return m.captured(1).toULongLong(nullptr, 16);
}

QByteArray fileUri(const QByteArray &path)
{
    return QUrl::fromLocalFile(QString::fromUtf8(path)).toEncoded();
}

} // namespace

class DropEndToEnd : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QByteArray make(const QByteArray &name) { return makeFile(m_dir.path(), name); }

    QByteArray makeFolder(const QByteArray &name)
    {
        const QByteArray path = QFile::encodeName(m_dir.path()) + '/' + name;
        QDir().mkpath(QFile::decodeName(path));
        return path;
    }

    // Starts the picker and waits for its window.
    quint64 startPicker(Program &picker)
    {
        const quint64 window = waitForWindow(PickerClass);
        if (!window) {
            qWarning() << "no picker window" << picker.stderrBytes();
            return 0;
        }
        // Placed once more when openbox has framed it: the frame ends up in
        // the middle of the screen (openbox has no panel here).
        const QRect screen = clientGeometry(rootWindow());
        if (!QTest::qWaitFor([&] { return (frameGeometry(window).center() - screen.center()).manhattanLength() <= 2; }, 5000))
            qWarning() << "the picker's frame is not centred" << frameGeometry(window);
        return window;
    }

    // Opens the chooser of the picker's `window` with Return, as a user
    // would, and waits until it has the keyboard focus: a key sent before
    // goes to the picker. The X session offers no desktop portal
    // (scripts/xsession), so the chooser is Qt's dialog: a second window of
    // the picker's own.
    static void openChooser(quint64 window)
    {
        QTRY_COMPARE(activeWindow(), window);
        QVERIFY(xdotool({"key", "Return"}));
        QTRY_COMPARE_WITH_TIMEOUT(windowsOfClass(PickerClass).size(), 2, 10000);
        // The chooser itself active, not just the picker no longer: between
        // two windows the window manager has none active for a moment, and a
        // key sent then reaches neither.
        QTRY_VERIFY(activeWindow() != window && windowsOfClass(PickerClass).contains(activeWindow()));
    }

private slots:
    void initTestCase()
    {
        if (display().isEmpty())
            QFAIL("the X session fixture is not running");
        QVERIFY(m_dir.isValid());
        // The chooser remembers confirmed folders per user: in this test's
        // own configuration folder, not the user's running the tests.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    }

    void dragLightsZoneAndDropPrintsAcceptedPaths()
    {
        const QByteArray png = make("写真 one.png");
        const QByteArray text = make("notes.txt");
        const QByteArray webp = make("two\nlines.WEBP");
        const QByteArray folder = makeFolder("album.gif");
        const QByteArray raw = make("raw\xff\xfe.jpg");
        const QByteArray rawUri = "file://" + raw.toPercentEncoding("/");

        Program picker(QStringLiteral(KELO_DROP));
        const quint64 window = startPicker(picker);
        QVERIFY(window);
        Program source(QStringLiteral(KELO_DRAG_SOURCE),
                       {QString::fromLatin1(fileUri(png)), QString::fromLatin1(fileUri(text)),
                        QString::fromLatin1(fileUri(webp)), QString::fromLatin1(fileUri(folder)),
                        QString::fromLatin1(rawUri), QString::fromLatin1(fileUri(png))});
        const quint64 sourceWindow = waitForWindow(QStringLiteral("kelo_drag_source"));
        QVERIFY(sourceWindow);

        const QRect pickerRect = clientGeometry(window);
        const QPoint fill = restingFillPoint(grabScreen(), pickerRect);
        QVERIFY2(!fill.isNull(), "no resting drop zone found on screen");

        QVERIFY(pressAndHover(sourceWindow, fill));
        const QColor hovering = grabScreen().pixelColor(fill);
        QVERIFY2(looksLit(hovering), qPrintable(hovering.name()));
        QVERIFY(release());

        E2E_VERIFY_ENDED(picker, 10000, png + '\0' + webp + '\0' + folder + '\0' + raw + '\0' + png);
        QVERIFY(source.process.waitForReadyRead());
        QCOMPARE(source.stdoutBytes(), QByteArray("copy\n"));
    }

    void dragWithoutAcceptableItemsIsRefusedAndNotLit()
    {
        const QByteArray text = make("readme.txt");
        const QByteArray gif = make("anim.gif");
        const QByteArray missing = QFile::encodeName(m_dir.path()) + "/gone.png";

        Program picker(QStringLiteral(KELO_DROP));
        const quint64 window = startPicker(picker);
        QVERIFY(window);
        Program source(QStringLiteral(KELO_DRAG_SOURCE),
                       {QString::fromLatin1(fileUri(text)), QString::fromLatin1(fileUri(gif)),
                        QString::fromLatin1(fileUri(missing)), QStringLiteral("https://example.org/a.png")});
        const quint64 sourceWindow = waitForWindow(QStringLiteral("kelo_drag_source"));
        QVERIFY(sourceWindow);

        const QPoint fill = restingFillPoint(grabScreen(), clientGeometry(window));
        QVERIFY(!fill.isNull());
        QVERIFY(pressAndHover(sourceWindow, fill));
        QCOMPARE(grabScreen().pixelColor(fill), QColor(Qt::white));
        QVERIFY(release());
        QVERIFY(source.process.waitForReadyRead());
        QCOMPARE(source.stdoutBytes(), QByteArray("none\n"));

        // Still waiting for a choice; the close button ends it with nothing.
        QVERIFY(!picker.waitForExit(300));
        QVERIFY(closeThroughWindowManager(window));
        E2E_VERIFY_ENDED(picker, 10000, QByteArray());
    }

    void closeButtonEndsWithEmptyOutput()
    {
        Program picker(QStringLiteral(KELO_DROP));
        const quint64 window = startPicker(picker);
        QVERIFY(window);
        QVERIFY(closeThroughWindowManager(window));
        E2E_VERIFY_ENDED(picker, 10000, QByteArray());
    }

    void returnOpensChooserAndTypedFolderIsPrinted()
    {
        const QByteArray folder = makeFolder("chosen folder");

        Program picker(QStringLiteral(KELO_DROP));
        const quint64 window = startPicker(picker);
        QVERIFY(window);
        openChooser(window);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(xdotool({"type", "--delay", "50", QString::fromUtf8(folder) + QLatin1Char('/')}));
        QVERIFY(xdotool({"key", "Return"}));
        E2E_VERIFY_ENDED(picker, 10000, folder);
    }

    // Started from "/" as a host may start it, the chooser opens in the
    // user's Pictures folder; once a folder is chosen, the next start opens
    // there. Return on the chooser as it comes up confirms the folder it
    // shows.
    void chooserOpensInPicturesThenAtTheChosenFolder()
    {
        QTemporaryDir user;
        QVERIFY(user.isValid());
        const QString home = user.filePath(QStringLiteral("home"));
        const QString pictures = home + QStringLiteral("/画像");
        // Typed by xdotool, which loses a character now and then that is
        // not on the keyboard map (Japanese among them).
        const QString chosen = home + QStringLiteral("/Documents/scans 2024");
        QVERIFY(QDir().mkpath(pictures));
        QVERIFY(QDir().mkpath(chosen));
        const QString config = user.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(config));
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_PICTURES_DIR=\"$HOME/画像\"\n");
        dirs.close();
        QProcessEnvironment environment = displayEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);

        // Starts the picker from "/", opens the chooser, types `typed` into it (nothing: it confirms the folder
        // it opened in) and confirms with Return; the picker hands over
        // `expected`.
        const auto chooseFromRoot = [this, &environment](const QString &typed, const QString &expected) {
            Program picker(QStringLiteral(KELO_DROP), {}, environment, QStringLiteral("/"));
            const quint64 window = startPicker(picker);
            QVERIFY(window);
            openChooser(window);
            if (QTest::currentTestFailed())
                return;
            if (!typed.isEmpty())
                QVERIFY(xdotool({"type", "--delay", "50", typed}));
            QVERIFY(xdotool({"key", "Return"}));
            E2E_VERIFY_ENDED(picker, 10000, expected.toUtf8());
        };

        chooseFromRoot(QString(), pictures);
        if (QTest::currentTestFailed())
            return;
        chooseFromRoot(chosen + QLatin1Char('/'), chosen);
        if (QTest::currentTestFailed())
            return;
        chooseFromRoot(QString(), chosen);
    }

    // Qt's own options are not the picker's: with any of them it starts
    // as it does without, shows the same window in the same place, and ends
    // quietly when closed.
    void qtOptionsChangeNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"};
        QTest::newRow("-qwindowgeometry") << QStringList{"-qwindowgeometry", "200x120+5+5"};
        QTest::newRow("-reverse") << QStringList{"-reverse"};
        QTest::newRow("-style windows") << QStringList{"-style", "windows"};
    }

    void qtOptionsChangeNothing()
    {
        QFETCH(QStringList, arguments);
        // The window as it shows on screen, once its drop zone is painted.
        const auto shown = [this](const QStringList &arguments, QImage &picture, QRect &geometry) {
            Program picker(QStringLiteral(KELO_DROP), arguments);
            const quint64 window = startPicker(picker);
            QVERIFY(window);
            geometry = clientGeometry(window);
            QTRY_VERIFY_WITH_TIMEOUT(!restingFillPoint(picture = grabScreen(), geometry).isNull(), 10000);
            picture = picture.copy(geometry);
            QVERIFY(closeThroughWindowManager(window));
            E2E_VERIFY_ENDED(picker, 10000, QByteArray());
        };
        QImage plain;
        QRect plainGeometry;
        shown({}, plain, plainGeometry);
        if (QTest::currentTestFailed())
            return;
        QImage given;
        QRect givenGeometry;
        shown(arguments, given, givenGeometry);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(givenGeometry, plainGeometry);
        QCOMPARE(given, plain);
    }

    void cancelledChooserLeavesDropWorking()
    {
        const QByteArray png = make("after-cancel.png");

        Program picker(QStringLiteral(KELO_DROP));
        const quint64 window = startPicker(picker);
        QVERIFY(window);
        openChooser(window);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(xdotool({"key", "Escape"}));
        // Under a sanitizer build on a busy machine the dialog has been
        // seen to go only after more than 10 s, once after 30 s (two cores).
        QTRY_COMPARE_WITH_TIMEOUT(windowsOfClass(PickerClass).size(), 1, 60000);

        Program source(QStringLiteral(KELO_DRAG_SOURCE), {QString::fromLatin1(fileUri(png))});
        const quint64 sourceWindow = waitForWindow(QStringLiteral("kelo_drag_source"));
        QVERIFY(sourceWindow);
        QVERIFY(pressAndHover(sourceWindow, clientGeometry(window).center()));
        QVERIFY(release());
        E2E_VERIFY_ENDED(picker, 10000, png);
    }

    void snapshotTakesTheScreensPixelRatio()
    {
        const QString picture = m_dir.filePath(QStringLiteral("snapshot.png"));
        QProcessEnvironment environment = displayEnvironment();
        environment.insert(QStringLiteral("KELO_DROP_SNAPSHOT"), picture);
        environment.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("2"));
        Program picker(QStringLiteral(KELO_DROP), {}, environment);
        E2E_VERIFY_ENDED(picker, 10000, QByteArray());

        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
        environment.insert(QStringLiteral("KELO_DROP_SNAPSHOT"), picture + QStringLiteral(".1x.png"));
        Program offscreen(QStringLiteral(KELO_DROP), {}, environment);
        E2E_VERIFY_ENDED(offscreen, 10000, QByteArray());
        QCOMPARE(QImage(picture).size(), QImage(picture + QStringLiteral(".1x.png")).size() * 2);
    }

    void hotWithoutSnapshotRunsInteractively()
    {
        QProcessEnvironment environment = displayEnvironment();
        environment.insert(QStringLiteral("KELO_DROP_SNAPSHOT_HOT"), QStringLiteral("1"));
        Program picker(QStringLiteral(KELO_DROP), {}, environment);
        const quint64 window = startPicker(picker);
        QVERIFY(window);
        QVERIFY(closeThroughWindowManager(window));
        E2E_VERIFY_ENDED(picker, 10000, QByteArray());
    }
};

QTEST_GUILESS_MAIN(DropEndToEnd)
#include "tst_drop_e2e.moc"
