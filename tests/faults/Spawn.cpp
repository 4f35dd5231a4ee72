/*
 * Starts a program with posix_spawn, its stdout and stderr on pipes, and gathers its output, exit
 * status and running time. The calling thread reads stdout while a second thread reads stderr and
 * a third enforces the time limit. Both outputs are read to their end before the process is waited
 * for, so a program that fills a pipe is not left stuck.
 */
#include "Spawn.h"

#include "platform/process/Pipe.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

QByteArray drain(int fd)
{
    QByteArray all;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return all;
        all.append(buffer, got);
    }
}

// Copies the test's environment, then applies the changes in order: "A=1" drops any earlier A
// entry and appends the new one, while a bare "A" only drops it. The '=' added to the name keeps a
// change to A from removing AB=2.
std::vector<QByteArray> environmentWith(const QByteArrayList &changes)
{
    std::vector<QByteArray> result;
    for (char **entry = environ; *entry; ++entry)
        result.emplace_back(*entry);
    for (const QByteArray &change : changes) {
        const qsizetype equals = change.indexOf('=');
        const QByteArray name = (equals < 0 ? change : change.left(equals)) + '=';
        std::erase_if(result, [&](const QByteArray &entry) { return entry.startsWith(name); });
        if (equals >= 0)
            result.push_back(change);
    }
    return result;
}

} // namespace

Spawned spawn(const QByteArray &program, const QByteArrayList &arguments, const SpawnOptions &options)
{
    // A reader that went away must give the program EPIPE, not kill us.
    std::signal(SIGPIPE, SIG_IGN);
    Spawned result;
    platform::Pipe out(O_CLOEXEC);
    platform::Pipe err(O_CLOEXEC);
    if (!out.isOpen() || !err.isOpen())
        return result;

    std::vector<QByteArray> argumentBytes{program};
    for (const QByteArray &argument : arguments)
        argumentBytes.push_back(argument);
    std::vector<char *> argv;
    // These pointers lead into argumentBytes, which must be complete by now and outlive the spawn;
    // growing it would leave them dangling.
    for (QByteArray &argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environmentBytes = environmentWith(options.environment);
    std::vector<char *> envp;
    for (QByteArray &entry : environmentBytes)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.outputFile.isEmpty())
        posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.outputFile.constData(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, err.write.get(), STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // File actions run in the order added, so a descriptor listed here ends up closed even if it
    // was redirected above.
    for (const int fd : options.closed)
        posix_spawn_file_actions_addclose(&actions, fd);
    if (options.readerGone)
        out.read.close();

    QElapsedTimer clock;
    clock.start();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Our copies of the write ends must go, or the readers would never see end of file.
    out.write.close();
    err.write.close();
    if (spawned != 0)
        return result;

    // A timeout kills the program, which ends the readers below.
    std::atomic<bool> done = false;
    std::thread watchdog([&] {
        while (!done && clock.elapsed() < options.timeoutMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!done)
            ::kill(pid, SIGKILL);
    });
    // Runs on this thread before anything is read, so the program may fill its pipes meanwhile;
    // the time limit already counts.
    if (options.started)
        options.started(pid);
    std::thread errReader([&] { result.err = drain(err.read.get()); });
    if (out.read.isOpen()) {
        result.out = options.reader ? options.reader(out.read.get()) : drain(out.read.get());
        // If the reader stopped early, a program still writing now gets EPIPE instead of waiting
        // on a full pipe.
        out.read.close();
    }
    errReader.join();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.elapsedMs = clock.elapsed();
    done = true;
    watchdog.join();
    err.read.close();
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : -1;
    return result;
}
