// Times programs from start until the X server reports their window
// viewable, as a user would see it, alternately; then holds each shown for a
// while and reads its memory and processor use from /proc before ending it.
//   window_run RUNS HOLD_MS LABEL PROGRAM ARG... [:: LABEL PROGRAM ARG...]...
// Output, one line per command:
//   LABEL median_ms median_peak_rss_kb median_rss_kb median_cpu_percent
// where the processor share is of one core over HOLD_MS after the window
// became viewable.
#include "ProcFacts.h"
#include "Runs.h"
#include "ViewableWatcher.h"

#include <csignal>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: window_run RUNS HOLD_MS LABEL PROGRAM ARG... [:: LABEL PROGRAM ARG...]...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int holdMs = std::atoi(argv[2]);
    const std::vector<bench::Command> commands = bench::parseCommands(argc, argv, 3);
    struct Samples {
        std::vector<double> ms, hwm, rss, cpu;
    };
    std::vector<Samples> samples(commands.size());
    bench::Watcher watcher;

    for (int run = -1; run < runs; ++run) {
        for (size_t i = 0; i < commands.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            const pid_t pid = ::fork();
            if (pid == 0)
                bench::execCommand(commands[i]);
            const bool shown = watcher.waitViewable(pid, 30000);
            const double elapsed = bench::msSince(start);
            const double cpuBefore = bench::cpuSeconds(pid);
            ::usleep(static_cast<useconds_t>(holdMs) * 1000);
            const double cpu = bench::cpuSeconds(pid) - cpuBefore;
            const double hwm = bench::statusValue("/proc/" + std::to_string(pid) + "/status", "VmHWM");
            const double rss = bench::statusValue("/proc/" + std::to_string(pid) + "/status", "VmRSS");
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            if (!shown) {
                std::fprintf(stderr, "window_run: %s showed no window\n", commands[i].label.c_str());
                return 1;
            }
            if (run >= 0) {
                samples[i].ms.push_back(elapsed);
                samples[i].hwm.push_back(hwm);
                samples[i].rss.push_back(rss);
                samples[i].cpu.push_back(100 * cpu / (holdMs / 1000.0));
            }
        }
    }
    for (size_t i = 0; i < commands.size(); ++i) {
        const Samples &s = samples[i];
        std::printf("%s %.3f %.0f %.0f %.3f\n", commands[i].label.c_str(), bench::median(s.ms), bench::median(s.hwm),
                    bench::median(s.rss), bench::median(s.cpu));
    }
    return 0;
}
