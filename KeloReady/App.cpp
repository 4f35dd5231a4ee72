#include "KeloReady/App.h"

#include "KeloReady/ProductName.h"
#include "KeloReady/ReadyTexts.h"
#include "KeloReady/SettingsURL.h"
#include "KeloReady/UseReadyWindow.h"
#include "platform/application/Application.h"
#include "platform/desktop/Desktop.h"
#include "platform/windows/Windows.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <thread>

App::Probes::Probes(const platform::Desktop &asked, QList<Folder> all)
    : desktop(asked)
    , folders(std::move(all))
    , granted(folders.size(), false)
    , reasons(folders.size())
{
    firstOfPath.reserve(folders.size());
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const auto found = indexOfPath.constFind(folders.at(i).path);
        if (found == indexOfPath.constEnd()) {
            indexOfPath.insert(folders.at(i).path, i);
            firstOfPath.append(i);
        } else {
            firstOfPath.append(*found);
        }
    }
}

bool App::Probes::isGranted(qsizetype index) const
{
    std::lock_guard guard(lock);
    return granted.at(firstOfPath.at(index));
}

std::optional<platform::AccessReason> App::Probes::whyMissing(qsizetype index) const
{
    std::lock_guard guard(lock);
    return reasons.at(firstOfPath.at(index));
}

void App::Probes::probeAll()
{
    // One pass: what the reasons share, the system's mount tables, is read
    // once for all the folders that can't be listed.
    platform::AccessReasons asked;
    bool changed = false;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (firstOfPath.at(i) != i)
            continue;
        const QByteArray &path = folders.at(i).path;
        // The probe may take a while (a slow or remote file system), and so
        // may asking why it failed; the lock is held only to store the
        // answers, both at once.
        const bool nowGranted = desktop.canRead(path.constData());
        std::optional<platform::AccessReason> reason;
        if (!nowGranted) {
            reason = asked.of(path);
            if (reason->block == platform::AccessBlock::None)
                reason.reset();
        }
        std::lock_guard guard(lock);
        changed = changed || granted.at(i) != nowGranted;
        granted[i] = nowGranted;
        // An unchanged reason keeps the one stored, whose texts the rows
        // already compare with.
        if (reasons.at(i) != reason) {
            reasons[i] = std::move(reason);
            changed = true;
        }
    }
    if (changed)
        ++changes;
}

App::App(platform::Desktop &desktop, QList<Folder> folders, Timing timing)
    : terminate(platform::terminate)
    , m_desktop(desktop)
    , m_probes(std::make_shared<Probes>(desktop, std::move(folders)))
    , m_timing(timing)
{
}

App::~App() = default;

const QList<Folder> &App::folders() const
{
    return m_probes->folders;
}

bool App::isGranted(const QByteArray &path) const
{
    const auto found = m_probes->indexOfPath.constFind(path);
    return found != m_probes->indexOfPath.constEnd() && m_probes->isGranted(*found);
}

std::optional<platform::AccessReason> App::whyMissing(const QByteArray &path) const
{
    const auto found = m_probes->indexOfPath.constFind(path);
    return found == m_probes->indexOfPath.constEnd() ? std::nullopt : m_probes->whyMissing(*found);
}

bool App::launchProbe()
{
    if (folders().isEmpty())
        return false;
    m_probes->probeAll();
    m_probed = true;
    return !std::all_of(folders().begin(), folders().end(),
                        [this](const Folder &folder) { return isGranted(folder.path); });
}

void App::startRecheckThread()
{
    std::thread([probes = std::weak_ptr<Probes>(m_probes), timing = m_timing] {
        std::chrono::milliseconds rest = timing.recheck;
        for (;;) {
            std::this_thread::sleep_for(rest);
            const std::shared_ptr<Probes> alive = probes.lock();
            if (!alive)
                return;
            const auto started = std::chrono::steady_clock::now();
            alive->probeAll();
            rest = recheckRest(timing, std::chrono::steady_clock::now() - started);
        }
    }).detach();
}

void App::applicationDidFinishLaunching()
{
    if (folders().isEmpty()) {
        terminate();
        return;
    }
    if (!m_probed)
        launchProbe();
    startRecheckThread();

    // Each folder tells why it is missing, and its button opens the place
    // for that reason; the settings page address stays the item's own for
    // a permission that is not a folder's.
    QList<ReadyItem> items;
    items.reserve(folders().size());
    for (qsizetype i = 0; i < folders().size(); ++i) {
        const std::weak_ptr<Probes> probes = m_probes;
        items.append(ReadyItem(
            folders().at(i).label, WHY, SETTINGS_URL,
            [probes, i] {
                const std::shared_ptr<Probes> alive = probes.lock();
                return alive && alive->isGranted(i);
            },
            {}, false,
            [probes, i]() -> std::optional<platform::AccessReason> {
                const std::shared_ptr<Probes> alive = probes.lock();
                return alive ? alive->whyMissing(i) : std::nullopt;
            }));
    }
    m_ready = std::make_unique<UseReadyWindow>(m_desktop, APP_NAME, PURPOSE, items, SAFE_LINE, m_timing.tick);

    const std::weak_ptr<App> weak = weak_from_this();
    m_ready->keepFront = true;
    m_ready->beforeOpenSettings = [weak](const UseReadyWindow::OpenStep &open) {
        if (const auto app = weak.lock())
            app->openedSettings = true;
        open();
    };
    m_ready->onAllDone = [end = terminate] { end(); };
    m_ready->answersVersion = [probes = std::weak_ptr<Probes>(m_probes)] {
        const std::shared_ptr<Probes> alive = probes.lock();
        return alive ? alive->changes.load() : 0;
    };

    // A close by the user ends the program only until the settings page
    // has been opened; after that the user is busy granting access there.
    platform::onAnyWindowWillClose(*m_ready, [weak, end = terminate] {
        const auto app = weak.lock();
        if (app && app->openedSettings)
            return;
        end();
    });

    // The quit timer of the event loop; the watchdog armed at start holds
    // the same limit when the main thread is stuck (Endings.h).
    QTimer::singleShot(m_timing.limit, QCoreApplication::instance(), [end = terminate] { end(); });

    m_ready->show();
}
