// Application switches heard from the real KWin: a nested KWin session
// (kwin_wayland as a window on a private Xvfb, with XWayland) in which
// this same program, started again as the session's command, watches the
// desktop's activations as the programs do while it starts KDE's real
// System Settings (natively on Wayland, where installed) and windows of its
// own, a native Wayland one and an X11 one on XWayland, and switches
// between them. It writes what it heard to a file that the test reads.
//
//   tst_kwin_activations                       the test
//   tst_kwin_activations --session FILE        inside KWin: the watching side
//   tst_kwin_activations --window TITLE APPID  one window, until killed
//   tst_kwin_activations --owner HOW           loads a watcher, prints its
//                                              script's name, then ends: HOW
//                                              "killed" at once, as if killed
//                                              outright; "terminate" through
//                                              platform::terminate() after a
//                                              line on stdin; "signal" on the
//                                              SIGTERM it waits for
#include "platform/desktop/Desktop.h"
#include "platform/linux/KWinActivationWatcher.h"
#include "platform/process/Ending.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRasterWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <sys/stat.h>
#include <memory>
#include <unistd.h>

namespace {

const QString SettingsAppId = QStringLiteral("kdesystemsettings");
const QString EditorAppId = QStringLiteral("org.kelo.Editor");
const QString TerminalAppId = QStringLiteral("kelo-terminal");

// Runs the event loop until `done` or `milliseconds` have passed.
bool waitUntil(const std::function<bool()> &done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

bool scriptLoaded(const QString &name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.kde.KWin"_qs, u"/Scripting"_qs,
                                                       u"org.kde.kwin.Scripting"_qs, u"isScriptLoaded"_qs);
    call << name;
    const QDBusReply<bool> reply = QDBusConnection::sessionBus().call(call);
    return reply.isValid() && reply.value();
}

// A window of its own application: native on Wayland, or on XWayland.
std::unique_ptr<QProcess> startWindow(const QString &title, const QString &appId, bool x11)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_qs, x11 ? u"xcb"_qs : u"wayland"_qs);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(), {u"--window"_qs, title, appId});
    return process;
}

int windowMain(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QString::fromLocal8Bit(argv[3]));
    QRasterWindow window;
    window.setTitle(QString::fromLocal8Bit(argv[2]));
    window.resize(300, 200);
    window.show();
    return app.exec();
}

int ownerMain(int argc, char **argv)
{
    const QByteArray how = argv[2];
    if (how == "signal")
        platform::endQuietlyOnSignals();
    QCoreApplication app(argc, argv);
    platform::KWinActivationWatcher watcher([] { ::_exit(3); });
    bool listening = false;
    QObject::connect(&watcher, &platform::KWinActivationWatcher::listening, [&listening] { listening = true; });
    if (!waitUntil([&listening] { return listening; }, 20000))
        ::_exit(2);
    std::printf("%s\n", qPrintable(watcher.scriptName()));
    std::fflush(stdout);
    if (how == "terminate") {
        // Once told to, when the test has seen the script loaded.
        std::getchar();
        platform::terminate();
    }
    if (how == "signal")
        return app.exec();
    ::_exit(0);
}

// The script files in the runtime folder.
QStringList scriptFiles()
{
    return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).entryList({u"kelo-activations-*"_qs}, QDir::Files | QDir::Hidden);
}

// Inside KWin. Each line of FILE: an activation as the programs hear it
// ("activated NAME" or "activated -"), or the outcome of a step.
int sessionMain(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "wayland");
    QGuiApplication app(argc, argv);
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return 1;
    const auto note = [&out](const QString &line) { out.write((line + u'\n').toUtf8()); };
    QStringList heard;
    QObject context;
    platform::systemDesktop().onApplicationActivated(context, [&](const platform::Activation &activation) {
        heard.append(activation.value_or(u"-"_qs));
        note(u"activated "_qs + heard.last());
    });
    const auto hear = [&heard](const QString &name) {
        return waitUntil([&] { return !heard.isEmpty() && heard.last() == name; }, 30000);
    };

    // Native Wayland: KDE's settings (the real one where installed, else a
    // window with the application id KWin knows it by), then another
    // application; an X11 one on XWayland; then back, as each closes.
    std::unique_ptr<QProcess> settings;
    const QString systemSettings = QStandardPaths::findExecutable(u"systemsettings"_qs);
    if (systemSettings.isEmpty()) {
        settings = startWindow(u"Settings"_qs, SettingsAppId, false);
    } else {
        settings = std::make_unique<QProcess>();
        settings->setStandardOutputFile(QProcess::nullDevice());
        settings->setStandardErrorFile(QProcess::nullDevice());
        settings->start(systemSettings, {});
    }
    note(u"settings shown "_qs + (hear(platform::SETTINGS_ID) ? u"heard"_qs : u"missed"_qs));
    auto editor = startWindow(u"Editor"_qs, EditorAppId, false);
    note(u"editor shown "_qs + (hear(EditorAppId) ? u"heard"_qs : u"missed"_qs));
    // Anyone else on the bus calling the watcher back as the script does is
    // not heard: the reply comes after the call was handled.
    {
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"other"_qs);
        QDBusMessage fake = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                                           u"/org/kelo/WindowActivations/1"_qs,
                                                           u"org.kelo.WindowActivations"_qs, u"activated"_qs);
        fake << SettingsAppId << SettingsAppId;
        const QDBusMessage reply = other.call(fake, QDBus::BlockWithGui, 5000);
        QCoreApplication::processEvents();
        const bool ignored =
            reply.type() == QDBusMessage::ReplyMessage && !heard.isEmpty() && heard.last() == EditorAppId;
        note(u"impostor "_qs + (ignored ? u"ignored"_qs : u"heard"_qs));
        QDBusConnection::disconnectFromBus(u"other"_qs);
    }
    auto terminal = startWindow(u"Terminal"_qs, TerminalAppId, true);
    waitUntil([&] { return !heard.isEmpty() && heard.last() != EditorAppId; }, 30000);
    note(u"terminal shown"_qs);
    terminal->kill();
    terminal->waitForFinished();
    note(u"terminal closed "_qs + (hear(EditorAppId) ? u"heard"_qs : u"missed"_qs));
    editor->kill();
    editor->waitForFinished();
    note(u"editor closed "_qs + (hear(platform::SETTINGS_ID) ? u"heard"_qs : u"missed"_qs));

    // A watcher that goes away unloads its script.
    QString name;
    {
        platform::KWinActivationWatcher watcher([] {});
        name = watcher.scriptName();
        bool listening = false;
        QObject::connect(&watcher, &platform::KWinActivationWatcher::listening, [&listening] { listening = true; });
        const bool loaded = waitUntil([&listening] { return listening; }, 20000) && scriptLoaded(name);
        note(u"loaded "_qs + (loaded ? u"yes"_qs : u"no"_qs));
    }
    note(u"unloaded "_qs + (!scriptLoaded(name) ? u"yes"_qs : u"no"_qs));

    // A runtime folder that is not the user's own alone (open to others):
    // the route is not taken, and nothing is made, neither there nor under
    // the temporary folder.
    {
        QTemporaryDir foreign, temporary;
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"), tmp = qgetenv("TMPDIR");
        const bool given = ::chmod(QFile::encodeName(foreign.path()).constData(), 0755) == 0;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(foreign.path()));
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        bool unavailable = false;
        {
            platform::KWinActivationWatcher watcher([&unavailable] { unavailable = true; });
            waitUntil([&unavailable] { return unavailable; }, 10000);
        }
        qputenv("XDG_RUNTIME_DIR", runtime);
        if (tmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmp);
        const QDir::Filters everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
        note(u"foreign runtime folder "_qs + (given && unavailable && QDir(foreign.path()).entryList(everything).isEmpty()
                                                      && QDir(temporary.path()).entryList(everything).isEmpty()
                                                  ? u"left alone"_qs
                                                  : u"used"_qs));
    }

    // A process that ends through terminate() or a signal unloads its
    // script and leaves no file.
    for (const QString &how : {u"terminate"_qs, u"signal"_qs}) {
        QProcess ended;
        ended.start(QCoreApplication::applicationFilePath(), {u"--owner"_qs, how});
        QString script;
        if (ended.waitForReadyRead(30000))
            script = QString::fromUtf8(ended.readLine()).trimmed();
        const bool wasLoaded = !script.isEmpty() && scriptLoaded(script);
        if (how == u"signal")
            ended.terminate();
        else
            ended.write("\n");
        const bool quiet = ended.waitForFinished(30000) && ended.exitStatus() == QProcess::NormalExit && ended.exitCode() == 0;
        note(u"ended by "_qs + how + (wasLoaded && quiet && !scriptLoaded(script) && scriptFiles().isEmpty()
                                          ? u" unloaded"_qs
                                          : u" left behind"_qs));
    }

    // A process killed outright: the script unloads itself at the next
    // activation, and nothing else comes of it.
    QProcess owner;
    owner.start(QCoreApplication::applicationFilePath(), {u"--owner"_qs, u"killed"_qs});
    owner.waitForFinished(30000);
    const QString orphan = QString::fromUtf8(owner.readAllStandardOutput()).trimmed();
    note(u"orphan loaded "_qs + (!orphan.isEmpty() && scriptLoaded(orphan) ? u"yes"_qs : u"no"_qs));
    editor = startWindow(u"Editor"_qs, EditorAppId, false);
    hear(EditorAppId);
    note(u"orphan unloaded "_qs + (waitUntil([&] { return !scriptLoaded(orphan); }, 10000) ? u"yes"_qs : u"no"_qs));
    editor->kill();
    editor->waitForFinished();
    settings->kill();
    settings->waitForFinished();
    return 0;
}

} // namespace

class TestKWinActivations : public QObject {
    Q_OBJECT

private slots:
    void namesTheSettingsByEitherName_data();
    void namesTheSettingsByEitherName();
    void activationsFromTheRealKWin();
};

void TestKWinActivations::namesTheSettingsByEitherName_data()
{
    QTest::addColumn<QString>("resourceClass");
    QTest::addColumn<QString>("desktopFileName");
    QTest::addColumn<QString>("name");
    QTest::newRow("X11 settings: WM_CLASS") << u"systemsettings"_qs << u""_qs << u"systemsettings"_qs;
    QTest::newRow("Plasma 5.27 Wayland settings") << u"kdesystemsettings"_qs << u"kdesystemsettings"_qs
                                                  << u"kdesystemsettings"_qs;
    QTest::newRow("settings by desktop file only")
        << u"systemsettings5"_qs << u"org.kde.systemsettings"_qs << u"org.kde.systemsettings"_qs;
    QTest::newRow("Dolphin on Wayland: its desktop file name is the file manager's")
        << u"dolphin5"_qs << u"org.kde.dolphin"_qs << u"org.kde.dolphin"_qs;
    QTest::newRow("Dolphin on X11: WM_CLASS") << u"dolphin"_qs << u""_qs << u"dolphin"_qs;
    QTest::newRow("another application") << u"keloxterm"_qs << u""_qs << u"keloxterm"_qs;
    QTest::newRow("by desktop file name only") << u""_qs << u"org.kelo.Editor"_qs << u"org.kelo.Editor"_qs;
    QTest::newRow("no name at all") << u""_qs << u""_qs << u"-"_qs;
}

void TestKWinActivations::namesTheSettingsByEitherName()
{
    QFETCH(QString, resourceClass);
    QFETCH(QString, desktopFileName);
    platform::SettingsProgram kde;
    for (const platform::SettingsProgram &known : platform::knownSettingsPrograms()) {
        if (known.program == u"systemsettings")
            kde = known;
    }
    QTEST(platform::kwinApplicationName(resourceClass, desktopFileName, kde).value_or(u"-"_qs), "name");
}

void TestKWinActivations::activationsFromTheRealKWin()
{
    const QString kwin = QStandardPaths::findExecutable(u"kwin_wayland"_qs);
    if (kwin.isEmpty())
        QSKIP("kwin_wayland is not installed");
    for (const char *tool : {"Xvfb", "dbus-run-session"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A plain copy: the installed one carries a file capability that a
    // container may refuse to execute. KWin takes its own platform plugin
    // only under its own name.
    const QString copy = dir.filePath(u"kwin_wayland"_qs);
    QVERIFY(QFile::copy(kwin, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
    QVERIFY(QDir(dir.path()).mkdir(u"runtime"_qs));
    QVERIFY(QFile::setPermissions(dir.filePath(u"runtime"_qs), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcess xvfb;
    xvfb.start(u"Xvfb"_qs, {u"-displayfd"_qs, u"1"_qs, u"-screen"_qs, u"0"_qs, u"1280x800x24"_qs, u"-nolisten"_qs, u"tcp"_qs});
    QVERIFY(xvfb.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine() || xvfb.state() != QProcess::Running, 30000);
    const QString display = u":"_qs + QString::fromLatin1(xvfb.readLine().trimmed());
    QVERIFY(display.size() > 1);

    const QString results = dir.filePath(u"heard"_qs);
    QProcess session;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(u"XDG_RUNTIME_DIR"_qs, dir.filePath(u"runtime"_qs));
    environment.insert(u"XDG_CURRENT_DESKTOP"_qs, u"KDE"_qs);
    environment.insert(u"XDG_SESSION_TYPE"_qs, u"wayland"_qs);
    session.setProcessEnvironment(environment);
    session.setProcessChannelMode(QProcess::MergedChannels);
    session.start(u"dbus-run-session"_qs,
                  {u"--"_qs, copy, u"--x11-display"_qs, display, u"--width"_qs, u"1280"_qs, u"--height"_qs, u"800"_qs,
                   u"--xwayland"_qs, u"--exit-with-session"_qs,
                   QCoreApplication::applicationFilePath() + u" --session "_qs + results});
    const bool ended = session.waitForFinished(180000);
    if (!ended)
        session.kill();
    xvfb.terminate();
    xvfb.waitForFinished();
    QFile file(results);
    const QByteArray sessionOutput = session.readAll();
    QVERIFY2(file.open(QIODevice::ReadOnly), sessionOutput.right(1500).constData());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QString all = lines.join(u" | ");
    QVERIFY2(ended, qPrintable(all));

    // The steps, each heard as it should be.
    QStringList steps;
    for (const QString &line : lines) {
        if (!line.startsWith(u"activated "))
            steps.append(line);
    }
    QCOMPARE(steps, (QStringList{u"settings shown heard"_qs, u"editor shown heard"_qs, u"impostor ignored"_qs, u"terminal shown"_qs,
                                 u"terminal closed heard"_qs, u"editor closed heard"_qs, u"loaded yes"_qs,
                                 u"unloaded yes"_qs, u"foreign runtime folder left alone"_qs, u"ended by terminate unloaded"_qs, u"ended by signal unloaded"_qs,
                                 u"orphan loaded yes"_qs, u"orphan unloaded yes"_qs}));
    // Every activation, each switch once, from the settings' first to the
    // end of the owner's run: a native window by its application id, the
    // X11 window on XWayland by its class (Qt's: the program's name), as
    // KWin knows them.
    QStringList heard;
    for (const QString &line : lines) {
        if (line.startsWith(u"activated ") && (heard.isEmpty() || heard.last() != line.mid(10)))
            heard.append(line.mid(10));
    }
    QVERIFY2(heard.mid(0, 5)
                 == (QStringList{platform::SETTINGS_ID, EditorAppId, u"tst_platform_kwin_activations"_qs,
                                 EditorAppId, platform::SETTINGS_ID}),
             qPrintable(all));
}

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--session") == 0)
        return sessionMain(argc, argv);
    if (argc >= 4 && qstrcmp(argv[1], "--window") == 0)
        return windowMain(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--owner") == 0)
        return ownerMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestKWinActivations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kwin_activations.moc"
