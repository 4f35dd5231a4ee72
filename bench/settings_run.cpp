// Times the settings button against starting the settings program by hand,
// alternately: from the press (Desktop::openSettingsPage with the privacy
// settings address, as KeloReady's button calls it) until the settings
// program's process is there, and until its window is viewable; and from
// starting the program by hand at the same page until its window is
// viewable. Run in a GNOME session (XDG_CURRENT_DESKTOP=GNOME) with
// gnome-control-center installed.
//   settings_run RUNS PAGE
// Output:
//   press_started MEDIAN_MS
//   press_viewable MEDIAN_MS
//   hand_viewable MEDIAN_MS
#include "ProcFacts.h"
#include "Runs.h"
#include "ViewableWatcher.h"

#include "platform/desktop/Desktop.h"

#include <QCoreApplication>
#include <QUrl>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

const char Program[] = "gnome-control-center";

// The settings program's process on this display, once there (its name
// after the exec).
pid_t findProgram()
{
    return bench::findOnThisDisplay([](const std::string &program) { return bench::isProgram(program, Program); });
}

// Ends the settings program and waits until it and its name on the bus
// are gone, so that the next start is a first one again.
void end(pid_t pid)
{
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, WNOHANG);
    for (int i = 0; i < 1000 && ::kill(pid, 0) == 0; ++i) {
        ::waitpid(pid, nullptr, WNOHANG);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: settings_run RUNS PAGE\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::string page = argv[2];
    QCoreApplication app(argc, argv);
    bench::Watcher watcher;
    if (const pid_t running = findProgram())
        end(running);
    std::vector<double> started, pressed, byHand;
    const QUrl privacy(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders"));

    for (int run = -1; run < runs; ++run) {
        // Alternately first, so that neither always follows the other.
        for (int turn = 0; turn < 2; ++turn) {
            const bool press = (turn == 0) == (run % 2 == 0);
            const auto start = std::chrono::steady_clock::now();
            pid_t pid = 0;
            double there = 0;
            if (press) {
                platform::systemDesktop().openSettingsPage(privacy);
                // The event loop turns meanwhile, as it would in the program.
                while (!(pid = findProgram()) && bench::msSince(start) < 30000)
                    QCoreApplication::processEvents();
                there = bench::msSince(start);
            } else {
                pid = ::fork();
                if (pid == 0)
                    bench::execCommand({"hand", {}, {Program, page}});
            }
            const bool shown = pid > 0 && watcher.waitViewable(pid, 30000);
            const double viewable = bench::msSince(start);
            if (pid > 0)
                end(pid);
            if (!shown) {
                std::fprintf(stderr, "settings_run: %s showed no window\n", press ? "the press" : "the start by hand");
                return 1;
            }
            if (run < 0)
                continue;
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
