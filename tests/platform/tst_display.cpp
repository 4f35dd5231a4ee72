#include "platform/linux/DisplaySession.h"
#include "platform/process/Descriptor.h"
#include "tests/SilentServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using platform::DisplaySession;
using platform::WindowSystemNeed;

Q_DECLARE_METATYPE(WindowSystemNeed)

class tst_Display : public QObject {
    Q_OBJECT

private slots:
    void choosesThePlatform_data()
    {
        QTest::addColumn<QByteArray>("requested");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<bool>("x");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<WindowSystemNeed>("need");
        QTest::addColumn<QByteArray>("expected");

        const auto any = WindowSystemNeed::Any;
        const auto x11 = WindowSystemNeed::OwnPlacement;
        // Both programs place their windows themselves: the rows for Any
        // are about a program that would not.

        // An X11 session.
        QTest::newRow("x11 session, any") << QByteArray() << QByteArray("x11") << true << false << any << QByteArray("xcb");
        QTest::newRow("x11 session, placed") << QByteArray() << QByteArray("x11") << true << false << x11 << QByteArray("xcb");
        // A Wayland session with XWayland: a window that does not place
        // itself goes native, one that does takes XWayland.
        QTest::newRow("wayland+xwayland, any") << QByteArray() << QByteArray("wayland") << true << true << any << QByteArray("wayland");
        QTest::newRow("wayland+xwayland, placed") << QByteArray() << QByteArray("wayland") << true << true << x11 << QByteArray("xcb");
        QTest::newRow("wayland requested, placed") << QByteArray("wayland") << QByteArray("wayland") << true << true << x11 << QByteArray("xcb");
        // Without XWayland both still run, natively.
        QTest::newRow("wayland only, any") << QByteArray() << QByteArray("wayland") << false << true << any << QByteArray("wayland");
        QTest::newRow("wayland only, placed") << QByteArray() << QByteArray("wayland") << false << true << x11 << QByteArray("wayland");
        // A Wayland session whose Qt plugin is missing falls back to XWayland.
        QTest::newRow("no wayland plugin, any") << QByteArray() << QByteArray("wayland") << true << false << any << QByteArray("xcb");
        // What the user asked for, when it can be reached, for the picker.
        QTest::newRow("xcb requested, any") << QByteArray("xcb") << QByteArray("wayland") << true << true << any << QByteArray("xcb");
        QTest::newRow("list requested, any") << QByteArray("wayland;xcb") << QByteArray("x11") << true << false << any << QByteArray("xcb");
        QTest::newRow("options kept, any") << QByteArray("wayland:nohighdpi") << QByteArray("wayland") << true << true << any << QByteArray("wayland:nohighdpi");
        QTest::newRow("unreachable request, any") << QByteArray("xcb") << QByteArray("wayland") << false << true << any << QByteArray("wayland");
        // Off-screen is always there when named.
        QTest::newRow("offscreen, any") << QByteArray("offscreen") << QByteArray() << false << false << any << QByteArray("offscreen");
        QTest::newRow("offscreen, placed") << QByteArray("offscreen") << QByteArray("wayland") << true << true << x11 << QByteArray("offscreen");
        // Nothing to reach.
        // The picker: native Wayland wherever the session is Wayland's and
        // its compositor answers, even where Qt is asked for X11; X11 in an
        // X11 session, and where no compositor answers.
        const auto attached = WindowSystemNeed::AttachedDialogs;
        QTest::newRow("wayland+xwayland, attached") << QByteArray() << QByteArray("wayland") << true << true << attached << QByteArray("wayland");
        QTest::newRow("xcb requested, attached") << QByteArray("xcb") << QByteArray("wayland") << true << true << attached << QByteArray("wayland");
        QTest::newRow("x11 session, attached") << QByteArray() << QByteArray("x11") << true << true << attached << QByteArray("xcb");
        QTest::newRow("no wayland plugin, attached") << QByteArray() << QByteArray("wayland") << true << false << attached << QByteArray("xcb");
        QTest::newRow("wayland only, no type, attached") << QByteArray() << QByteArray() << false << true << attached << QByteArray("wayland");
        QTest::newRow("offscreen, attached") << QByteArray("offscreen") << QByteArray("wayland") << true << true << attached << QByteArray("offscreen");

        QTest::newRow("no display, any") << QByteArray() << QByteArray() << false << false << any << QByteArray();
        QTest::newRow("no display, placed") << QByteArray("xcb") << QByteArray("x11") << false << false << x11 << QByteArray();
    }

    void choosesThePlatform()
    {
        QFETCH(QByteArray, requested);
        QFETCH(QByteArray, sessionType);
        QFETCH(bool, x);
        QFETCH(bool, wayland);
        QFETCH(WindowSystemNeed, need);
        QFETCH(QByteArray, expected);

        const DisplaySession session{requested, sessionType, x, wayland};
        QCOMPARE(platform::choosePlatform(session, need), expected);
    }

    // A display server that takes the connection and never answers counts
    // as not there once the limit has passed, instead of holding the
    // program for good.
    void silentServersAreNotThere()
    {
        const qint64 display = 4800 + ::getpid() % 1000;
        const QByteArray x = "/tmp/.X11-unix/X" + QByteArray::number(display);
        const SilentServer silentX('\0' + x); // xcb tries the abstract name first
        QVERIFY(silentX.listening());
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const SilentServer silentWayland(QFile::encodeName(runtime.path()) + "/wayland-silent");
        QVERIFY(silentWayland.listening());

        qputenv("DISPLAY", ":" + QByteArray::number(display));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv("WAYLAND_DISPLAY", "wayland-silent");
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!platform::xServerAnswers(std::chrono::milliseconds(200)));
        QVERIFY(!platform::waylandReachable(std::chrono::milliseconds(200)));
        QVERIFY2(clock.elapsed() < 5000, QByteArray::number(clock.elapsed()));
    }

    // A compositor that answers is there; a socket file nobody listens on
    // any more is not.
    void answeringCompositorIsThere()
    {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const SilentServer compositor(QFile::encodeName(runtime.path()) + "/wayland-kelo");
        QVERIFY(compositor.listening());
        std::thread answer([&] {
            const platform::Descriptor client(::accept4(compositor.fd(), nullptr, nullptr, SOCK_CLOEXEC));
            char request[12];
            if (client.isOpen() && ::recv(client.get(), request, sizeof request, MSG_WAITALL) == sizeof request)
                (void)::send(client.get(), "done", 4, MSG_NOSIGNAL);
        });
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv("WAYLAND_DISPLAY", "wayland-kelo");
        const bool answered = platform::waylandReachable(std::chrono::milliseconds(5000));
        answer.join();
        if (!answered && QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"))
                             .entryList({QStringLiteral("libqwayland*")})
                             .isEmpty())
            QSKIP("Qt's Wayland plugin is not installed");
        QVERIFY(answered);

        {
            const SilentServer gone(QFile::encodeName(runtime.path()) + "/wayland-gone");
            QVERIFY(gone.listening());
        }
        qputenv("WAYLAND_DISPLAY", "wayland-gone");
        QVERIFY(!platform::waylandReachable(std::chrono::milliseconds(5000)));
    }
};

QTEST_GUILESS_MAIN(tst_Display)
#include "tst_display.moc"
