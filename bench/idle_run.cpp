// Starts programs side by side, lets them settle, and measures what each
// costs while it waits: processor share, wake-ups (voluntary context
// switches of all its threads) and memory, from /proc.
//   idle_run SECONDS LABEL PROGRAM ARG... [:: LABEL PROGRAM ARG...]...
// The first sample is taken 10 s after the start, the last at SECONDS.
// Output, one line per command:
//   LABEL cpu_percent wakeups_per_second threads peak_rss_kb rss_at_10s_kb rss_at_end_kb
// with processor share and wake-ups over the time between the samples.
#include "ProcFacts.h"
#include "Runs.h"
#include "platform/files/FolderListing.h"

#include <csignal>
#include <fstream>
#include <map>
#include <sstream>

#include <sys/wait.h>

namespace {

constexpr int SettleSeconds = 10;

struct Sample {
    double cpu = 0;
    std::map<std::string, double> switches; // voluntary, per thread id
    int threads = 0;
    double hwm = 0;
    double rss = 0;
};

Sample sample(pid_t pid)
{
    Sample s;
    const std::string proc = "/proc/" + std::to_string(pid);
    s.cpu = bench::cpuSeconds(pid);
    s.hwm = bench::statusValue(proc + "/status", "VmHWM");
    s.rss = bench::statusValue(proc + "/status", "VmRSS");
    const platform::FolderListing tasks = platform::openFolderListing((proc + "/task").c_str());
    while (tasks) {
        const dirent *entry = ::readdir(tasks.get());
        if (!entry)
            break;
        if (entry->d_name[0] == '.')
            continue;
        s.switches[entry->d_name] = bench::statusValue(proc + "/task/" + entry->d_name + "/status", "voluntary_ctxt_switches");
        ++s.threads;
    }
    return s;
}

// Wake-ups between two samples: of every thread alive at the second, from
// the first (or from its start); a thread that ended between the two is
// not counted.
double wakeups(const Sample &first, const Sample &last)
{
    double sum = 0;
    for (const auto &[tid, count] : last.switches) {
        const auto before = first.switches.find(tid);
        sum += count - (before == first.switches.end() ? 0 : before->second);
    }
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: idle_run SECONDS LABEL PROGRAM ARG... [:: LABEL PROGRAM ARG...]...\n");
        return 2;
    }
    const int seconds = std::max(SettleSeconds + 1, std::atoi(argv[1]));
    const std::vector<bench::Command> commands = bench::parseCommands(argc, argv, 2);
    std::vector<pid_t> pids;
    for (const bench::Command &command : commands) {
        const pid_t pid = ::fork();
        if (pid == 0)
            bench::execCommand(command);
        pids.push_back(pid);
    }
    ::sleep(SettleSeconds);
    std::vector<Sample> first;
    for (const pid_t pid : pids)
        first.push_back(sample(pid));
    const auto start = std::chrono::steady_clock::now();
    ::sleep(static_cast<unsigned>(seconds - SettleSeconds));
    const double elapsed = bench::msSince(start) / 1000;
    bool ok = true;
    for (size_t i = 0; i < pids.size(); ++i) {
        const Sample last = sample(pids[i]);
        ::kill(pids[i], SIGKILL);
        int status = 0;
        ::waitpid(pids[i], &status, 0);
        // A program that ended by itself was not waiting.
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            std::fprintf(stderr, "idle_run: %s ended before it was measured\n", commands[i].label.c_str());
            ok = false;
            continue;
        }
        std::printf("%s %.3f %.2f %d %.0f %.0f %.0f\n", commands[i].label.c_str(),
                    100 * (last.cpu - first[i].cpu) / elapsed, wakeups(first[i], last) / elapsed,
                    last.threads, last.hwm, first[i].rss, last.rss);
    }
    return ok ? 0 : 1;
}
