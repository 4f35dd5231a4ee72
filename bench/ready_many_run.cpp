// Times the readiness helper from start until its window is viewable on X,
// given many folders: all listable but the last, which is missing (so the
// launch probe asks every one before the window is needed).
//   ready_many_run RUNS KELOREADY N...
// Output, one line per N:
//   many N median_ms
// The folders are made once, in a temporary directory, and named relative
// to it; the child's stack limit is raised, which raises the room for its
// arguments (a quarter of the stack limit on Linux) to fit them all.
#include "Runs.h"
#include "ViewableWatcher.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>

namespace {

struct Folders {
    std::string root;

    explicit Folders(long count)
    {
        std::string name = (std::filesystem::temp_directory_path() / "kelo-many-XXXXXX").string();
        if (!::mkdtemp(name.data())) {
            std::fprintf(stderr, "ready_many_run: no temporary directory\n");
            std::exit(1);
        }
        root = name;
        for (long i = 0; i < count; ++i)
            std::filesystem::create_directory(root + "/" + std::to_string(i));
    }
    ~Folders()
    {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    Folders(const Folders &) = delete;
    Folders &operator=(const Folders &) = delete;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: ready_many_run RUNS KELOREADY N...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    // Started from inside the folders' directory.
    std::error_code error;
    const std::string program = std::filesystem::canonical(argv[2], error).string();
    if (error) {
        std::fprintf(stderr, "ready_many_run: no program %s\n", argv[2]);
        return 2;
    }
    std::vector<long> counts;
    long most = 0;
    for (int i = 3; i < argc; ++i) {
        counts.push_back(std::atol(argv[i]));
        most = std::max(most, counts.back());
    }
    const Folders folders(most);
    bench::Watcher watcher;
    std::vector<std::vector<double>> samples(counts.size());
    // Alternately, so that load on the machine falls on every count alike;
    // the first round warms the caches and is not counted.
    for (int run = -1; run < runs; ++run) {
        for (size_t c = 0; c < counts.size(); ++c) {
            bench::Command command;
            command.label = "many";
            command.argv.push_back(program);
            for (long i = 0; i + 1 < counts[c]; ++i)
                command.argv.push_back(std::to_string(i) + "=" + std::to_string(i));
            command.argv.push_back("missing=missing");
            const auto start = std::chrono::steady_clock::now();
            const pid_t pid = ::fork();
            if (pid == 0) {
                rlimit stack{};
                ::getrlimit(RLIMIT_STACK, &stack);
                stack.rlim_cur = std::min<rlim_t>(stack.rlim_max, rlim_t(256) << 20);
                if (::chdir(folders.root.c_str()) != 0 || ::setrlimit(RLIMIT_STACK, &stack) != 0)
                    ::_exit(127);
                bench::execCommand(command);
            }
            const bool shown = watcher.waitViewable(pid, 300000);
            const double elapsed = bench::msSince(start);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            if (!shown) {
                std::fprintf(stderr, "ready_many_run: no window for %ld folders\n", counts[c]);
                return 1;
            }
            if (run >= 0)
                samples[c].push_back(elapsed);
        }
    }
    for (size_t c = 0; c < counts.size(); ++c)
        std::printf("many %ld %.3f\n", counts[c], bench::median(samples[c]));
    return 0;
}
