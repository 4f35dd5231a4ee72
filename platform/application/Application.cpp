#include "platform/application/Application.h"

#include "platform/application/SessionBusAnswer.h"
#include "platform/drawing/Fonts.h"
#include "platform/process/Ending.h"
#include "platform/process/Quiet.h"
#include "platform/process/SessionBus.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

void dropMessage(QtMsgType type, const QMessageLogContext &, const QString &)
{
    // Qt aborts after a fatal message: among others, when the display went
    // away between its choice and Qt's own connection to it. Every end of
    // the program is status 0 with nothing written.
    if (type == QtFatalMsg)
        terminate();
}

void loadJapaneseTranslations(QApplication &app)
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"), dir))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

// An environment variable set to another value, or unset, for as long as
// this object lives, then given back as it was.
class StandIn {
public:
    StandIn(const char *name, std::optional<QByteArray> value)
        : m_name(name)
        , m_before(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~StandIn() { set(m_before); }
    StandIn(const StandIn &) = delete;
    StandIn &operator=(const StandIn &) = delete;

private:
    void set(const std::optional<QByteArray> &value) const
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }

    const char *m_name;
    std::optional<QByteArray> m_before;
};

// Whether XDG_RUNTIME_DIR names a runtime folder as Qt takes it: there, the
// user's own and open to no one else.
bool runtimeFolderThere()
{
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    struct stat st{};
    return !folder.isEmpty() && ::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

// Makes the application object. Qt looks into the runtime folder as it
// does (for a sandbox's description, flatpak-info, as it picks its platform
// theme), and makes the folder it looks in where XDG_RUNTIME_DIR names none
// that is the user's own alone: the missing one named, else one of its own
// under the temporary folder: a folder that later looks listable, or one
// left behind for good. Qt reads both places from the environment alone, so
// it is told there, for this one call: no runtime folder, and a temporary
// folder (/dev/null) below which nothing can be made.
QApplication *newApplicationMakingNoRuntimeFolder(int &argc, char **argv)
{
    if (runtimeFolderThere())
        return new QApplication(argc, argv);
    const StandIn runtime("XDG_RUNTIME_DIR", std::nullopt);
    const StandIn temporary("TMPDIR", QByteArray("/dev/null"));
    return new QApplication(argc, argv);
}

// Qt connects to the session bus as its event loop starts (its
// accessibility bridge, for the accessibility bus's address), the desktop's
// extras after, and the programs started from here connect to it too.
// Where none was given, the D-Bus library would start one (autolaunch, on
// X11) that outlives the process. A bus that takes connections and never
// answers (a dbus-daemon that was stopped, a socket whose listener never
// reads) holds whatever connects to it: the D-Bus library waits for its
// authentication without a limit, and 25 s for its answer to Hello. So a
// bus given is asked once here, before the application object, on a thread
// of its own and for a second at most; without one given, or without its
// answer, this process goes on without a bus (goWithoutSessionBus, which
// tells Qt and the programs started from here through the environment,
// all they read), and the bus's extras give way to what the programs do
// without one. Qt's accessibility bridge, switched on for good or not, then
// has no bus to ask for the accessibility bus's address.
void goWithoutSessionBusUnlessItAnswers()
{
    using namespace std::chrono_literals;
    if (!sessionBusGiven() || !sessionBusAnswers(1s))
        goWithoutSessionBus();
}

} // namespace

void prepareProcess()
{
    quietProcess();
    qInstallMessageHandler(dropMessage);
}

QApplication &createApplication(int &argc, char **argv, Screen screen)
{
    if (screen == Screen::Offscreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");

    goWithoutSessionBusUnlessItAnswers();
    QApplication *app = newApplicationMakingNoRuntimeFolder(argc, argv);
    // Accessory policy: Linux desktops show no dock icon or menu bar for a
    // window-less process, so there is nothing to switch off here.
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    loadJapaneseTranslations(*app);
    QApplication::setFont(systemFont(13));
    return *app;
}

int run(std::function<void()> didFinishLaunching)
{
    QTimer::singleShot(0, qApp, std::move(didFinishLaunching));
    return QApplication::exec();
}

void postToMainLoop(std::function<void()> task)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

} // namespace platform
