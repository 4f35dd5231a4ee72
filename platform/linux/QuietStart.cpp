#include "platform/desktop/QuietStart.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace platform {

namespace {

#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
// The kernel's own struct sigaction on these machines.
struct KernelSigaction {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
};

// glibc keeps the first real-time signals for itself and refuses to touch
// them, but its posix_spawn leaves them ignored in the programs it starts
// (a host started with it passes that on to us): reset through the kernel.
void resetLibcSignals(int firstFree)
{
    constexpr int kernelFirstRealtime = 32;
    const KernelSigaction defaults{SIG_DFL, 0, nullptr, 0};
    for (int signal = kernelFirstRealtime; signal < firstFree; ++signal)
        ::syscall(SYS_rt_sigaction, signal, &defaults, nullptr, sizeof defaults.mask);
}
#else
void resetLibcSignals(int) {}
#endif

// What a child sets up between fork and exec, made before the fork: in the
// child only async-signal-safe calls may run (this process has threads).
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

    // Runs in the child.
    void apply() const
    {
        // Dispositions set to "ignore" survive exec; handlers do not, but
        // are reset all the same. glibc refuses its own two signals, and
        // the kernel SIGKILL and SIGSTOP: those refusals change nothing.
        for (int signal = 1; signal < NSIG; ++signal)
            ::sigaction(signal, &defaults, nullptr);
        resetLibcSignals(firstFreeSignal);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Marked close-on-exec rather than closed: the starter may still
        // report a failed exec through a pipe of its own.
        if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
            for (int fd = 3; fd <= highest; ++fd)
                ::fcntl(fd, F_SETFD, FD_CLOEXEC);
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
// and forks the program, then ends at once, so that the program belongs to
// neither this process nor its process group; a close-on-exec pipe tells
// whether the exec succeeded.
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

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            reset.apply();
            const int devNull = ::open("/dev/null", O_RDWR);
            for (int fd = 0; fd <= 2; ++fd)
                ::dup2(devNull, fd);
            if (devNull > 2)
                ::close(devNull);
            ::execve(path.constData(), argv.data(), environ);
            const int error = errno;
            [[maybe_unused]] const ssize_t told = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(grandchild > 0 ? 0 : 1);
    }
    ::close(report[1]);
    bool started = false;
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        int error = 0;
        ssize_t got;
        while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        // End of file without a word: the exec closed the pipe.
        started = got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ::close(report[0]);
    return started;
}

} // namespace platform
