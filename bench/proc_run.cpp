// Times programs from start to exit, alternately, and prints for each its
// median wall time and median peak resident memory.
//   proc_run RUNS LABEL PROGRAM ARG... [:: LABEL PROGRAM ARG...]...
// Output, one line per command: LABEL median_ms median_peak_rss_kb
#include "Runs.h"

#include <sys/resource.h>
#include <sys/wait.h>

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: proc_run RUNS LABEL PROGRAM ARG... [:: LABEL PROGRAM ARG...]...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::vector<bench::Command> commands = bench::parseCommands(argc, argv, 2);
    std::vector<std::vector<double>> ms(commands.size()), rss(commands.size());

    // One unrecorded warm-up each: page cache, font cache.
    for (int run = -1; run < runs; ++run) {
        for (size_t i = 0; i < commands.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            const pid_t pid = ::fork();
            if (pid == 0)
                bench::execCommand(commands[i]);
            int status = 0;
            rusage usage{};
            ::wait4(pid, &status, 0, &usage);
            const double elapsed = bench::msSince(start);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::fprintf(stderr, "proc_run: %s ended with status %d\n", commands[i].label.c_str(), status);
                return 1;
            }
            if (run >= 0) {
                ms[i].push_back(elapsed);
                rss[i].push_back(static_cast<double>(usage.ru_maxrss));
            }
        }
    }
    for (size_t i = 0; i < commands.size(); ++i)
        std::printf("%s %.3f %.0f\n", commands[i].label.c_str(), bench::median(ms[i]), bench::median(rss[i]));
    return 0;
}
