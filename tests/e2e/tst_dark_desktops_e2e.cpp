// Both programs go dark and back by the desktop's own switch on Xfce,
// Cinnamon and MATE, where the GTK theme decides and reaches programs
// through XSETTINGS: each desktop in an X session of its own (Xvfb, a
// session bus, the desktop portal with its GTK back end, as these desktops
// have it), with its real window manager and settings daemon, the theme
// switched with the desktop's own command, and the windows' pixels looked at.
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

using namespace e2e;

namespace {

const QString PickerClass = QStringLiteral("KeloDrop");
const QString ReadyClass = QStringLiteral("KeloReady");

// A command line, program first.
using Command = QStringList;

struct Desktop {
    QString name;          // XDG_CURRENT_DESKTOP
    Command windowManager; // started first, as the session does
    Command settingsDaemon;
    Command darkTheme;  // the desktop's own switch to its dark theme
    Command lightTheme; // and back
};

bool windowManagerRuns()
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains("window id");
}

// The session of one desktop: scripts/xsession's display, bus and portal
// (named to the e2e helpers through KELO_E2E_STATE), and the desktop's own
// programs on them.
class DesktopSession {
public:
    explicit DesktopSession(const QString &desktop) : m_desktop(desktop) {}

    ~DesktopSession()
    {
        for (auto it = m_programs.rbegin(); it != m_programs.rend(); ++it)
            stop(**it);
        if (m_started)
            xsession(QStringLiteral("stop"));
    }

    // Starts the session and the desktop's window manager in it; true once
    // the window manager manages the screen.
    bool start(const Command &windowManager)
    {
        if (!m_state.isValid() || !QDir().mkpath(config()) || !QDir().mkpath(home()))
            return false;
        qputenv("KELO_E2E_STATE", QFile::encodeName(m_state.path()));
        // A display that another session is just leaving can vanish under
        // the window manager, which then ends at once (scripts/xsession
        // meets the same with its own): start again on a fresh one.
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_started = xsession(QStringLiteral("start"));
            if (!m_started || display().isEmpty())
                return false;
            QProcess *manager = startProgram(windowManager);
            if (manager && waitUntil([manager] { return windowManagerRuns() || manager->state() != QProcess::Running; },
                                     15000)
                && manager->state() == QProcess::Running)
                return true;
            qWarning("%s did not come up on %s (%s); starting again", qPrintable(windowManager.first()),
                     qPrintable(display()), manager && manager->state() != QProcess::Running ? "it ended" : "it runs");
            for (const auto &program : m_programs)
                stop(*program);
            m_programs.clear();
            xsession(QStringLiteral("stop"));
            m_started = false;
        }
        return false;
    }

    // What the desktop's programs, its commands and ours run with: the
    // session's display, bus and runtime folder, its settings (xfconf's and
    // dconf's) and home in folders of its own (Cinnamon makes folders in
    // the home), and its desktop's name.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = displayEnvironment();
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), m_desktop);
        environment.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
        environment.remove(QStringLiteral("QT_STYLE_OVERRIDE"));
        return environment;
    }

    // Starts a program of the desktop's, kept running until the session
    // ends or it is ended; null when it did not start.
    QProcess *startProgram(const Command &command)
    {
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(environment());
        program->setStandardOutputFile(QProcess::nullDevice());
        program->setStandardErrorFile(QProcess::nullDevice());
        program->start(command.first(), command.mid(1));
        const bool started = program->waitForStarted(10000);
        m_programs.push_back(std::move(program));
        return started ? m_programs.back().get() : nullptr;
    }

    // Ends a program of the desktop's as the session's end does (SIGTERM).
    static bool end(QProcess &program)
    {
        stop(program);
        return program.state() == QProcess::NotRunning;
    }

    // Runs one of the desktop's commands to its end; true when it succeeded.
    bool runCommand(const Command &command) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(command.first(), command.mid(1));
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    // What the portal answers for its colour scheme ("uint32 0": none).
    QByteArray portalColorScheme() const
    {
        QProcess gdbus;
        gdbus.setProcessEnvironment(environment());
        gdbus.start(QStringLiteral("gdbus"),
                    {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                     QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("--object-path"),
                     QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("--method"),
                     QStringLiteral("org.freedesktop.portal.Settings.Read"), QStringLiteral("org.freedesktop.appearance"),
                     QStringLiteral("color-scheme")});
        gdbus.waitForFinished(15000);
        return gdbus.readAllStandardOutput().trimmed();
    }

private:
    QString config() const { return m_state.filePath(QStringLiteral("config")); }
    QString home() const { return m_state.filePath(QStringLiteral("home")); }

    bool xsession(const QString &command) const
    {
        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KELO_XSESSION_WM"), QStringLiteral("none"));
        environment.insert(QStringLiteral("KELO_XSESSION_PORTAL"), QStringLiteral("gtk"));
        environment.insert(QStringLiteral("KELO_XSESSION_DESKTOP"), m_desktop);
        // The services its bus starts use the session's home too.
        environment.insert(QStringLiteral("HOME"), home());
        script.setProcessEnvironment(environment);
        script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        script.start(QStringLiteral(KELO_XSESSION), {command, m_state.path()});
        return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
    }

    static void stop(QProcess &program)
    {
        if (program.state() == QProcess::NotRunning)
            return;
        program.terminate();
        if (!program.waitForFinished(5000)) {
            program.kill();
            program.waitForFinished();
        }
    }

    QString m_desktop;
    QTemporaryDir m_state;
    bool m_started = false;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

// Whether a client owns the screen's XSETTINGS selection: a settings
// daemon has taken over.
bool settingsDaemonRuns()
{
    const QByteArray name = QFile::encodeName(display());
    xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
    const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
    if (xcb_connection_has_error(connection))
        return false;
    const char selection[] = "_XSETTINGS_S0";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof selection - 1, selection), nullptr),
        &std::free);
    if (!atom)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr), &std::free);
    return owner && owner->owner != XCB_NONE;
}

// A window's own colour, a few pixels in from its left edge halfway down.
QColor backgroundOf(quint64 window)
{
    const QRect client = clientGeometry(window);
    return grabScreen().pixelColor(client.left() + 3, client.center().y());
}

bool looksDark(quint64 window)
{
    return backgroundOf(window).lightness() < 80;
}

bool looksLight(quint64 window)
{
    return backgroundOf(window).lightness() > 180;
}

// The programs' windows as a user sees them, each by its background.
QByteArray described(const QList<quint64> &windows)
{
    QByteArray text;
    for (const quint64 window : windows)
        text += QByteArray::number(window) + ": " + backgroundOf(window).name().toLatin1() + ' ';
    return text;
}

bool allDark(const QList<quint64> &windows)
{
    return std::all_of(windows.cbegin(), windows.cend(), looksDark);
}

bool allLight(const QList<quint64> &windows)
{
    return std::all_of(windows.cbegin(), windows.cend(), looksLight);
}

} // namespace

Q_DECLARE_METATYPE(Desktop)

class DarkDesktopsEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void darkByTheDesktopsSwitch_data()
    {
        QTest::addColumn<Desktop>("desktop");
        const auto gsettings = [](const char *schema, const char *theme) {
            return Command{QStringLiteral("gsettings"), QStringLiteral("set"), QString::fromLatin1(schema),
                           QStringLiteral("gtk-theme"), QString::fromLatin1(theme)};
        };
        const auto xfconf = [](const char *theme) {
            return Command{QStringLiteral("xfconf-query"), QStringLiteral("-c"), QStringLiteral("xsettings"),
                           QStringLiteral("-p"), QStringLiteral("/Net/ThemeName"), QStringLiteral("-s"),
                           QString::fromLatin1(theme)};
        };
        QTest::newRow("Xfce") << Desktop{QStringLiteral("XFCE"),
                                         {QStringLiteral("xfwm4")},
                                         {QStringLiteral("xfsettingsd"), QStringLiteral("--no-daemon")},
                                         xfconf("Adwaita-dark"),
                                         xfconf("Adwaita")};
        // GTK programs told to prefer their theme's dark variant, the theme
        // left as Xfce has it.
        const auto preferDark = [](const char *value) {
            return Command{QStringLiteral("xfconf-query"), QStringLiteral("-c"), QStringLiteral("xsettings"),
                           QStringLiteral("-p"), QStringLiteral("/Gtk/ApplicationPreferDarkTheme"), QStringLiteral("-n"),
                           QStringLiteral("-t"), QStringLiteral("bool"), QStringLiteral("-s"), QString::fromLatin1(value)};
        };
        QTest::newRow("Xfce, dark preferred") << Desktop{QStringLiteral("XFCE"),
                                                         {QStringLiteral("xfwm4")},
                                                         {QStringLiteral("xfsettingsd"), QStringLiteral("--no-daemon")},
                                                         preferDark("true"),
                                                         preferDark("false")};
        QTest::newRow("Cinnamon") << Desktop{QStringLiteral("X-Cinnamon"),
                                             {QStringLiteral("cinnamon")},
                                             {QStringLiteral("csd-xsettings")},
                                             gsettings("org.cinnamon.desktop.interface", "Adwaita-dark"),
                                             gsettings("org.cinnamon.desktop.interface", "Adwaita")};
        QTest::newRow("MATE") << Desktop{QStringLiteral("MATE"),
                                         {QStringLiteral("marco")},
                                         {QStringLiteral("mate-settings-daemon")},
                                         gsettings("org.mate.interface", "BlackMATE"),
                                         gsettings("org.mate.interface", "Menta")};
    }

    void darkByTheDesktopsSwitch()
    {
        QFETCH(Desktop, desktop);
        DesktopSession session(desktop.name);
        QVERIFY2(session.start(desktop.windowManager), "the X session or its window manager did not start");
        // Dark chosen before the settings daemon runs, as a session that
        // starts it after its programs, or starts it again, has it.
        QVERIFY(session.runCommand(desktop.darkTheme));

        Program picker(QStringLiteral(KELO_DROP), {}, session.environment());
        const quint64 pickerWindow = waitForWindow(PickerClass, 15000);
        QVERIFY(pickerWindow);
        QTRY_VERIFY2_WITH_TIMEOUT(looksLight(pickerWindow), described({pickerWindow}).constData(), 10000);

        // The daemon takes over and publishes the dark theme.
        QProcess *daemon = session.startProgram(desktop.settingsDaemon);
        QVERIFY(daemon);
        QVERIFY2(waitUntil(settingsDaemonRuns, 15000), "the settings daemon did not take over");
        QTRY_VERIFY2_WITH_TIMEOUT(looksDark(pickerWindow), described({pickerWindow}).constData(), 10000);

        // Started dark; a folder that does not exist keeps its window up.
        Program ready(QStringLiteral(KELO_READY), {QStringLiteral("写真=/nonexistent-kelo-dark/x")},
                      session.environment());
        const quint64 readyWindow = waitForWindow(ReadyClass, 15000);
        QVERIFY(readyWindow);
        const QList<quint64> windows{pickerWindow, readyWindow};
        QTRY_VERIFY2_WITH_TIMEOUT(allDark(windows), described(windows).constData(), 10000);
        // Dark with the portal telling no preference: the theme decided.
        QCOMPARE(session.portalColorScheme(), QByteArray("(<<uint32 0>>,)"));

        QVERIFY(session.runCommand(desktop.lightTheme));
        QTRY_VERIFY2_WITH_TIMEOUT(allLight(windows), described(windows).constData(), 10000);
        QVERIFY(session.runCommand(desktop.darkTheme));
        QTRY_VERIFY2_WITH_TIMEOUT(allDark(windows), described(windows).constData(), 10000);

        if (const QString pictures = qEnvironmentVariable("KELO_DARK_PICTURES"); !pictures.isEmpty()) {
            const QString name = QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(".png");
            grabScreen().save(QDir(pictures).filePath(name));
        }

        // The daemon ends: nothing tells a theme any more, and the windows
        // go back to their own light palette, as GTK's programs go back to
        // GTK's default theme.
        QVERIFY(DesktopSession::end(*daemon));
        QVERIFY(waitUntil([] { return !settingsDaemonRuns(); }, 10000));
        QTRY_VERIFY2_WITH_TIMEOUT(allLight(windows), described(windows).constData(), 10000);

        QVERIFY(closeThroughWindowManager(pickerWindow));
        E2E_VERIFY_ENDED(picker, 10000, QByteArray());
        QVERIFY(closeThroughWindowManager(readyWindow));
        E2E_VERIFY_ENDED(ready, 10000, QByteArray());
    }
};

QTEST_GUILESS_MAIN(DarkDesktopsEndToEnd)
#include "tst_dark_desktops_e2e.moc"
