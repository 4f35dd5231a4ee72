#include "platform/desktop/SettingsOpener.h"

#include "platform/desktop/QuietStart.h"
#include "platform/linux/SettingsPrograms.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <optional>

// On Linux: the desktop's settings program (desktopSettingsProgram()), at
// its page nearest to folder access that this version has, else at its
// main window; any other URL goes to xdg-open.

namespace platform {

namespace {

std::function<void(const QUrl &)> &replacement()
{
    static std::function<void(const QUrl &)> opener;
    return opener;
}

// Opens the settings program at its page nearest to folder access. The
// program is asked once which pages it has (`PROGRAM --list`, most of a
// second); presses that come before the answer wait for it, and each of
// them opens the page once, as each press would on its own.
class SettingsPageStarter : public QObject {
public:
    explicit SettingsPageStarter(SettingsProgram settings)
        : QObject(QCoreApplication::instance()), m_settings(std::move(settings))
    {
    }

    void open()
    {
        if (m_page) {
            start();
            return;
        }
        ++m_waiting;
        if (!m_list)
            askForPages();
    }

private:
    void askForPages()
    {
        m_list = new QProcess(this);
        m_list->setProgram(m_settings.program);
        m_list->setArguments({QStringLiteral("--list")});
        // Listing needs no display; a Qt settings program would otherwise
        // connect to one for nothing.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_list->setProcessEnvironment(environment);
        prepareQuietChild(*m_list, ChildOutput::Read);
        connect(m_list, &QProcess::finished, this, [this] { decide(nearestPage(m_settings, m_list->readAllStandardOutput())); });
        connect(m_list, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                decide({});
        });
        QTimer::singleShot(SETTINGS_LIST_LIMIT, m_list, [this] {
            m_list->kill();
            decide({});
        });
        m_list->start();
    }

    void decide(const QString &page)
    {
        if (m_page)
            return;
        m_page = page;
        for (; m_waiting > 0; --m_waiting)
            start();
    }

    void start() const
    {
        startDetachedQuietly(m_settings.program, m_page->isEmpty() ? QStringList() : QStringList{*m_page});
    }

    SettingsProgram m_settings;
    QProcess *m_list = nullptr;
    int m_waiting = 0;
    // The page to open (empty: the main window), once decided.
    std::optional<QString> m_page;
};

void openDesktopSettings()
{
    const std::optional<SettingsProgram> &settings = desktopSettingsProgram();
    if (!settings || !QCoreApplication::instance())
        return;
    static QPointer<SettingsPageStarter> starter;
    if (!starter)
        starter = new SettingsPageStarter(*settings);
    starter->open();
}

void openForReal(const QUrl &url)
{
    if (url.scheme() == QLatin1String("x-apple.systempreferences"))
        openDesktopSettings();
    else
        startDetachedQuietly(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

} // namespace

void openSettingsPage(const QUrl &url)
{
    if (replacement())
        replacement()(url);
    else
        openForReal(url);
}

QString settingsPageInstruction(const QString &appName)
{
    return QStringLiteral("開いた一覧で「") + appName
           + QStringLiteral("」のスイッチを入れてください。一覧に無い時は、下の［＋］から追加できます。");
}

void setSettingsPageOpener(std::function<void(const QUrl &)> opener)
{
    replacement() = std::move(opener);
}

} // namespace platform
