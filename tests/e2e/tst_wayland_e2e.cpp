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

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace e2e;

namespace {

const QString PickerClass = QStringLiteral("KeloDrop");
const QString ReadyClass = QStringLiteral("KeloReady");

QString arg(int value)
{
    return QString::number(value);
}

// Makes the session named by the test row the one the e2e helpers work in.
bool enterSession(const QByteArray &variable)
{
    const QByteArray state = qgetenv(variable.constData());
    qputenv("KELO_E2E_STATE", state);
    return !state.isEmpty() && QFile::exists(QFile::decodeName(state) + QStringLiteral("/env"));
}

// The session's rows: each test runs in both desktops' sessions.
void addSessions()
{
    QTest::addColumn<QByteArray>("session");
    QTest::newRow("GNOME (mutter)") << QByteArray("KELO_E2E_GNOME");
    QTest::newRow("KDE Plasma (KWin)") << QByteArray("KELO_E2E_KDE");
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
        // The source comes up where its compositor puts it, native ones
        // anywhere: found on the screen by its colour.
        QProcessEnvironment sourceEnvironment = displayEnvironment();
        sourceEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), sourcePlatform);
        sourceEnvironment.insert(QStringLiteral("KELO_DRAG_SOURCE_MARKED"), QStringLiteral("1"));
        Program source(QStringLiteral(KELO_DRAG_SOURCE),
                       {QString::fromLatin1(fileUri(png)), QString::fromLatin1(fileUri(text)),
                        QString::fromLatin1(fileUri(webp))},
                       sourceEnvironment);
        QByteArray said;
        const auto sourceSaid = [&source, &said](const QByteArray &line) {
            said += source.process.readAllStandardOutput();
            return said.contains(line);
        };
        QTRY_VERIFY_WITH_TIMEOUT(sourceSaid("shown\n"), 15000);
        QPoint start;
        QTRY_VERIFY_WITH_TIMEOUT(!(start = markedPoint(grabScreen())).isNull(), 5000);
        // Inside the drop zone, near its top-left corner: clear of a source
        // the compositor put in the middle of the screen.
        const QPoint target = clientGeometry(window).topLeft() + QPoint(40, 100);
        QVERIFY(input({"mousemove", arg(start.x()), arg(start.y()), "sleep", "0.2", "mousedown", "1", "sleep", "0.2",
                       "mousemove", arg(start.x() + 20), arg(start.y() + 20), "sleep", "0.2", "mousemove",
                       arg((start.x() + target.x()) / 2), arg((start.y() + target.y()) / 2), "sleep", "0.2",
                       "mousemove", arg(target.x() - 10), arg(target.y()), "sleep", "0.2", "mousemove",
                       arg(target.x()), arg(target.y()), "sleep", "0.3", "mouseup", "1"}));
        E2E_VERIFY_ENDED(picker, 10000, png + '\0' + webp);
        QTRY_VERIFY_WITH_TIMEOUT(sourceSaid("copy\n"), 5000);
    }

    // Return opens the chooser; a folder typed into it is the one chosen.
    void returnOpensChooserAndTypedFolderIsChosen_data() { addSessions(); }
    void returnOpensChooserAndTypedFolderIsChosen()
    {
        ENTER_SESSION();
        const QByteArray folder = QFile::encodeName(m_dir.filePath(QStringLiteral("chosen ") + QString::fromLatin1(session)));
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        Program picker(QStringLiteral(KELO_DROP));
        const quint64 window = startPicker();
        QVERIFY(window);
        QVERIFY(input({"key", "Return"}));
        QTRY_COMPARE_WITH_TIMEOUT(windowsOfClass(PickerClass).size(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(activeWindow() != window && activeWindow() != 0, 10000);
        QVERIFY(input({"type", "--delay", "50", QString::fromUtf8(folder) + QLatin1Char('/')}));
        QVERIFY(input({"key", "Return"}));
        E2E_VERIFY_ENDED(picker, 10000, folder);
    }
};

QTEST_GUILESS_MAIN(WaylandEndToEnd)
#include "tst_wayland_e2e.moc"
