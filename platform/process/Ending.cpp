#include "platform/process/Ending.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <pthread.h>
#include <thread>
#include <unistd.h>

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

void endOnSignal(int)
{
    int expected = Running;
    if (ending.compare_exchange_strong(expected, BySignal))
        _exit(0);
    // A last write is under way on another thread; it ends the process.
}

} // namespace

void terminate()
{
    std::fflush(stdout);
    _exit(0);
}

void endEveryExitWithZero()
{
    // Handlers run last registered first: this one before those registered
    // earlier, which never run.
    std::atexit([] { _exit(0); });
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
