#include "platform/application/Application.h"

#include "platform/drawing/Fonts.h"
#include "platform/process/Ending.h"
#include "platform/process/Quiet.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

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

    auto *app = new QApplication(argc, argv);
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
    // Qt's X11 plugin ends a running program with exit(1) when the display
    // goes away; every end of a running program is status 0.
    endEveryExitWithZero();
    QTimer::singleShot(0, qApp, std::move(didFinishLaunching));
    return QApplication::exec();
}

void postToMainLoop(std::function<void()> task)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

} // namespace platform
