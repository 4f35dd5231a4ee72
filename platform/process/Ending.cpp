#include "platform/process/Ending.h"

#include "platform/process/Pipe.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Who ends the process: whoever moves it out of Running first.
enum Ending : int { Running, ByLastWrite, BySignal };
std::atomic<int> ending{Running};
static_assert(std::atomic<int>::is_always_lock_free, "read and written in a signal handler");

// Every signal whose default action ends the process, but for those that
// report a fault of the program itself (SEGV, BUS, ILL, FPE, ABRT, TRAP,
// SYS: a crash stays a crash) and the two quietProcess() ignores (PIPE and
// XFSZ, which make a write fail instead). The real-time signals follow.
constexpr int EndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                                 SIGXCPU, SIGPROF, SIGVTALRM, SIGIO,   SIGPWR,  SIGSTKFLT};

template <typename Each>
void forEachEndingSignal(Each each)
{
    for (const int signal : EndingSignals)
        each(signal);
    // SIGRTMIN is the first one the C library leaves to programs.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        each(signal);
}

// What runs before the process ends (atEnding), once, whoever ends it.
std::mutex lastStepsLock;
std::vector<std::function<void()>> lastSteps;
std::once_flag lastStepsRun;
// Written by a signal handler where there are last steps: the ending
// thread takes it from there. -1 until the first step is registered.
std::atomic<int> signalEnding{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

void runLastSteps()
{
    std::call_once(lastStepsRun, [] {
        std::vector<std::function<void()>> steps;
        {
            const std::lock_guard lock(lastStepsLock);
            steps.swap(lastSteps);
        }
        for (const auto &step : steps)
            step();
    });
}

void endOnSignal(int)
{
    int expected = Running;
    if (!ending.compare_exchange_strong(expected, BySignal))
        return; // A last write is under way on another thread; it ends the process.
    const int wake = signalEnding.load();
    const char byte = 0;
    // Last steps cannot run in a signal handler: the ending thread runs them.
    if (wake < 0 || ::write(wake, &byte, 1) != 1)
        _exit(0);
}

// Waits for a signal that ends the process, then runs the last steps and
// ends it, while the other threads go on as they were.
void startEndingThread()
{
    Pipe wake(O_CLOEXEC);
    if (!wake.isOpen())
        return;
    std::thread([wait = wake.read.get()] {
        // No signal that ends the process is taken on this thread: its
        // handler would only wake this very thread.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        char byte = 0;
        while (::read(wait, &byte, 1) < 0) {
        }
        runLastSteps();
        _exit(0);
    }).detach();
    // Both ends stay open for the rest of the process: the thread waits on
    // one, and a signal handler writes to the other.
    wake.read.release();
    signalEnding.store(wake.write.release());
}

} // namespace

void terminate()
{
    std::fflush(stdout);
    runLastSteps();
    _exit(0);
}

void atEnding(std::function<void()> step)
{
    const std::lock_guard lock(lastStepsLock);
    if (lastSteps.empty() && signalEnding.load() < 0)
        startEndingThread();
    lastSteps.push_back(std::move(step));
}

void endEveryExitWithZero()
{
    // Handlers run last registered first: this one before those registered
    // earlier, which never run.
    std::atexit([] {
        runLastSteps();
        _exit(0);
    });
}

void endQuietlyOnSignals()
{
    struct sigaction action{};
    action.sa_handler = endOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    forEachEndingSignal([&](int signal) { ::sigaction(signal, &action, nullptr); });
}

bool claimEnding()
{
    int expected = Running;
    if (!ending.compare_exchange_strong(expected, ByLastWrite))
        return false;
    // Nor is the write itself interrupted on this thread.
    sigset_t held;
    sigemptyset(&held);
    forEachEndingSignal([&](int signal) { sigaddset(&held, signal); });
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
    return true;
}

void endAfter(std::chrono::milliseconds limit, std::function<void()> end)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::thread([deadline, end = std::move(end)] {
        // sleep_until may wake early on a signal; wait out the rest.
        while (std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_until(deadline);
        end();
    }).detach();
}

} // namespace platform
