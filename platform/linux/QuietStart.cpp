#include "platform/desktop/QuietStart.h"

#include "platform/process/Descriptor.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace platform {

namespace {

// glibc keeps its first real-time signals to itself (those below its
// SIGRTMIN): its sigaction refuses them, yet its posix_spawn leaves them
// ignored in the programs it starts, and a host started with it passes that
// on to us. The kernel's own call sets them back. An action of zero bytes
// reads the same in its layout as in the C library's (SIG_DFL, no flags, an
// empty mask), so the C library's type serves, zeroed.
void resetLibcSignals(int firstFree)
{
    constexpr int kernelFirstRealtime = 32;
    constexpr unsigned long kernelSignalSetBytes = NSIG / 8;
    const struct sigaction defaults{};
    for (int signal = kernelFirstRealtime; signal < firstFree; ++signal)
        ::syscall(SYS_rt_sigaction, signal, &defaults, nullptr, kernelSignalSetBytes);
}

// What the program's process sets up before its exec, made before the
// fork: in the children only async-signal-safe calls may run (this process
// has threads), and the program's process runs on its parent's memory
// (vfork).
struct ChildReset {
    ChildReset()
    {
        defaults.sa_handler = SIG_DFL;
        sigemptyset(&defaults.sa_mask);
        sigemptyset(&none);
        // The highest descriptor number there can be; sysconf and getrlimit
        // are no calls for the child.
        struct rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= 1u << 20)
            highest = static_cast<int>(limit.rlim_cur) - 1;
    }

    // Runs in the program's process.
    void apply() const
    {
        // Dispositions set to "ignore" survive exec; handlers do not, but
        // are reset all the same. glibc refuses its own two signals, and
        // the kernel SIGKILL and SIGSTOP: those refusals change nothing.
        for (int signal = 1; signal < NSIG; ++signal)
            ::sigaction(signal, &defaults, nullptr);
        resetLibcSignals(firstFreeSignal);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (::close_range(3, ~0U, 0) != 0) {
            for (int fd = 3; fd <= highest; ++fd)
                ::close(fd);
        }
    }

    struct sigaction defaults{};
    sigset_t none;
    int highest = 1 << 16;
    int firstFreeSignal = SIGRTMIN;
};

} // namespace

// QProcess::startDetached does not run a child process modifier (Qt 6.4),
// so the detached start is done here: a child that starts its own session
// and the program, then ends at once, so that the program belongs to
// neither this process nor its process group. That child's exit status
// tells whether the program runs: it starts the program's process with
// vfork, so it goes on only once the program's exec has succeeded or that
// process has ended, and an exec that failed leaves its error in the
// memory they share.
bool startDetachedQuietly(const QString &program, const QStringList &arguments)
{
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(found);
    std::vector<QByteArray> words{path};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const ChildReset reset;

    // No handler of this process's runs in the children: they start with
    // every signal blocked, and the program's process unblocks them once
    // every disposition is the default.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        volatile int execError = 0;
        const pid_t started = ::vfork();
        if (started == 0) {
            reset.apply();
            {
                Descriptor devNull(::open("/dev/null", O_RDWR));
                for (int fd = 0; fd <= 2; ++fd)
                    ::dup2(devNull.get(), fd);
                // Opened in place of a closed standard descriptor: kept.
                if (devNull.get() <= 2)
                    devNull.release();
            }
            ::execve(path.constData(), argv.data(), environ);
            execError = errno;
            ::_exit(127);
        }
        ::_exit(started > 0 && execError == 0 ? 0 : 1);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (child < 0)
        return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace platform
