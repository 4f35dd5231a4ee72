// Times the readiness window's button for a folder closed by its own
// permissions against opening the file manager by hand, alternately: from
// the press (Desktop::openAccessPlace with the reason the system gives,
// as KeloReady's button calls it) until GNOME Files' process is there, and
// until its window is viewable; and from starting GNOME Files by hand at
// the folder's parent until its window is viewable. Run on a session bus
// whose only org.freedesktop.FileManager1 is GNOME Files (scripts/bench
// starts one), as a user for whom FOLDER is closed (root lists every
// folder: the reason then is none, and the press opens nothing).
//   place_run RUNS FOLDER
// Output:
//   press_started MEDIAN_MS
//   press_viewable MEDIAN_MS
//   hand_viewable MEDIAN_MS
#include "ProcFacts.h"
#include "Runs.h"
#include "ViewableWatcher.h"

#include "platform/desktop/AccessPlace.h"
#include "platform/desktop/Desktop.h"
#include "platform/files/AccessBlock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

const char Program[] = "nautilus";
const QString Service = QStringLiteral("org.freedesktop.FileManager1");

pid_t findProgram()
{
    return bench::findOnThisDisplay([](const std::string &program) { return bench::isProgram(program, Program); });
}

// Ends the file manager and waits until it and its names on the bus are
// gone, so that the next start is a first one again.
void end(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 1000 && ::kill(pid, 0) == 0; ++i) {
        ::waitpid(pid, nullptr, WNOHANG);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    for (int i = 0; i < 400 && bus && bus->isServiceRegistered(Service).value(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: place_run RUNS FOLDER\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const QByteArray folder = argv[2];
    QCoreApplication app(argc, argv);
    const platform::AccessReason reason = platform::accessReason(folder);
    if (platform::accessPlaceFor(reason) != platform::AccessPlace::FolderProperties) {
        std::fprintf(stderr, "place_run: %s is not closed by its own permissions for this user\n", argv[2]);
        return 1;
    }
    const std::string parent = folder.left(folder.lastIndexOf('/')).toStdString();
    bench::Watcher watcher;
    if (const pid_t running = findProgram())
        end(running);
    std::vector<double> started, pressed, byHand;

    for (int run = -1; run < runs; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool press = (turn == 0) == (run % 2 == 0);
            const auto start = std::chrono::steady_clock::now();
            pid_t pid = 0;
            double there = 0;
            if (press) {
                platform::systemDesktop().openAccessPlace(reason);
                while (!(pid = findProgram()) && bench::msSince(start) < 30000)
                    QCoreApplication::processEvents();
                there = bench::msSince(start);
            } else {
                pid = ::fork();
                if (pid == 0)
                    bench::execCommand({"hand", {}, {Program, parent}});
            }
            const bool shown = pid > 0 && watcher.waitViewable(pid, 30000);
            const double viewable = bench::msSince(start);
            if (pid > 0)
                end(pid);
            // The first start of all, a new user's GNOME Files setting up its
            // folders and indexer, only warms up and may take longer.
            if (run < 0)
                continue;
            if (!shown) {
                std::fprintf(stderr, "place_run: %s showed no window\n", press ? "the press" : "the start by hand");
                return 1;
            }
            if (press) {
                started.push_back(there);
                pressed.push_back(viewable);
            } else {
                byHand.push_back(viewable);
            }
        }
    }
    std::printf("press_started %.3f\npress_viewable %.3f\nhand_viewable %.3f\n", bench::median(started),
                bench::median(pressed), bench::median(byHand));
    return 0;
}
