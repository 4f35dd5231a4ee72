// startDetachedQuietly in a process of its own, quieted as the programs
// are: starts argv[1] and prints "started" or "failed", what the start said. With --one-more-process this process may
// make one process more and no other, so that the start's own child is made
// and its fork of the program fails; "unlimited" where no such limit can be
// set here.
#include "platform/application/Application.h"
#include "platform/desktop/QuietStart.h"

#include <QByteArray>
#include <QFile>

#include <cstring>
#include <grp.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// This process's threads: each counts against the limit on processes.
rlim_t threads()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toULong();
    }
    return 0;
}

// The limit counts the processes of the real user, and holds nobody with
// root's: root becomes a user that no other process has (one per running
// helper, and none in the user database is needed), and anyone else takes
// a user namespace, in which the count starts again from this process.
bool allowOneMoreProcess()
{
    if (::geteuid() == 0) {
        const uid_t alone = 0x40000000u + uid_t(::getpid());
        if (::setgroups(0, nullptr) != 0 || ::setresgid(alone, alone, alone) != 0
            || ::setresuid(alone, alone, alone) != 0)
            return false;
    } else if (::unshare(CLONE_NEWUSER) != 0) {
        return false;
    }
    const rlim_t running = threads();
    const struct rlimit oneMore{running + 1, running + 1};
    return running > 0 && ::setrlimit(RLIMIT_NPROC, &oneMore) == 0;
}

void report(const char *word)
{
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, word, std::strlen(word));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 0;
    if (argc > 2 && std::strcmp(argv[2], "--one-more-process") == 0 && !allowOneMoreProcess()) {
        report("unlimited");
        return 0;
    }
    platform::prepareProcess();
    report(platform::startDetachedQuietly(QFile::decodeName(argv[1]), {}) ? "started" : "failed");
}
