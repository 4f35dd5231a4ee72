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

// An environment variable set to another value for as long as this object
// lives, then given back as it was.
class StandIn {
public:
    StandIn(const char *name, const QByteArray &value)
        : m_name(name)
        , m_set(qEnvironmentVariableIsSet(name))
        , m_value(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~StandIn()
    {
        if (m_set)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }
    StandIn(const StandIn &) = delete;
    StandIn &operator=(const StandIn &) = delete;

private:
    const char *m_name;
    bool m_set;
    QByteArray m_value;
};

// Whether XDG_RUNTIME_DIR names a runtime folder as Qt takes it: there, the
// user's own and open to no one else. Qt makes another one for any other.
bool runtimeFolderThere()
{
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    struct stat st{};
    return !folder.isEmpty() && ::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

// Makes the application object. Qt looks into the runtime folder while it
// does, and makes one where XDG_RUNTIME_DIR names a missing folder, else
// one of its own under the temporary folder (also for a folder that is not
// the user's own alone): a folder that later looks listable, or one left
// behind for good. Where there is no such runtime folder, both variables
// name places where no folder can be made until the object is there.
QApplication *newApplication(int &argc, char **argv)
{
    if (runtimeFolderThere())
        return new QApplication(argc, argv);
    const StandIn runtime("XDG_RUNTIME_DIR", "/dev/null/no-runtime-folder");
    const StandIn temporary("TMPDIR", "/dev/null/no-temporary-folder");
    return new QApplication(argc, argv);
}

// A session bus that takes connections and never answers (a dbus-daemon
// that was stopped, a socket whose listener never reads) holds whatever
// connects to it: the D-Bus library waits for its authentication without a
// limit, and 25 s for its answer to Hello. Qt connects on the main thread as
// its event loop starts (its accessibility bridge, for the accessibility
// bus's address), and the desktop's extras after. So it is asked once
// here, before the application object, on a thread of its own and for a
// second at most; where it gives no answer, this process goes on as one
// that was given no bus: the address Qt and every program started from
// here would take names none (goWithoutSessionBus), on which their
// connections fail at once, and the bus's extras give way to what the
// programs do without one. Qt's accessibility bridge, switched on for good
// or not, then has no bus to ask for the accessibility bus's address.
void passOverSilentSessionBus()
{
    using namespace std::chrono_literals;
    if (sessionBusGiven() && !sessionBusAnswers(1s))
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

    passOverSilentSessionBus();
    QApplication *app = newApplication(argc, argv);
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
