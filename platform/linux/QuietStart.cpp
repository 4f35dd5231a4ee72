#include "platform/desktop/QuietStart.h"

#include "platform/process/Descriptor.h"
#include "platform/process/Pipe.h"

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

// Tells the starter, through the report pipe, why a child's step failed.
// A child's exit status can't tell it: the programs' own _exit ends every
// process with status 0, their forked children's too.
void reportFailure(int report, int error)
{
    [[maybe_unused]] const ssize_t told = ::write(report, &error, sizeof error);
}

} // namespace

// QProcess::startDetached does not run a child process modifier (Qt 6.4),
// so the detached start is done here: a child that starts its own session
// and forks the program, then ends at once, so that the program belongs to
// neither this process nor its process group. A close-on-exec pipe tells
// whether the program runs: either child writes the error of its failed
// fork or exec there, and end of file without a word means the exec closed
// it.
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

    Pipe report(O_CLOEXEC);
    if (!report.isOpen())
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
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
            reportFailure(report.write.get(), errno);
            ::_exit(127);
        }
        if (grandchild < 0)
            reportFailure(report.write.get(), errno);
        ::_exit(0);
    }
    report.write.close();
    if (child < 0)
        return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Read to its end, which comes once the middle child has ended and the
    // program's exec has closed the pipe: a word before it is a failure.
    int error = 0;
    for (ssize_t got; (got = ::read(report.read.get(), &error, sizeof error)) != 0;) {
        if (got > 0 || errno != EINTR)
            return false;
    }
    return WIFEXITED(status);
}

} // namespace platform
