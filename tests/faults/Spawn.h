#pragma once

// Runs a program as the host does, with its arguments as raw bytes (not
// every argument is text), and collects what it leaves behind: stdout,
// stderr, exit status, time taken.
#include <QByteArray>
#include <QByteArrayList>
#include <QElapsedTimer>
#include <QList>

#include <sys/types.h>

#include <functional>
#include <optional>

struct Spawned {
    bool exited = false;   // ended by itself, not by a signal or our timeout
    int status = -1;       // its exit status when it did
    QByteArray out;
    QByteArray err;
    qint64 elapsedMs = 0;
};

struct SpawnOptions {
    QByteArrayList environment; // NAME=value entries on top of the test's own; NAME alone removes it
    int timeoutMs = 20000;
    // Reads the program's stdout from the read end of the pipe and returns
    // what it read; it may stop early, the pipe is closed once it returns.
    // The default reads everything as fast as it comes.
    std::function<QByteArray(int fd)> reader;
    // The program's stdout is a pipe whose read end is closed before it starts.
    bool readerGone = false;
    // The program's stdout is this file, opened for appending (created
    // where missing), as a host's `>> FILE` gives it; `out` stays empty.
    QByteArray outputFile;
    // Descriptors the program starts without, as a host may leave them.
    QList<int> closed;
    // Called with the program's process id once it runs, before the reader.
    std::function<void(pid_t)> started;
};

Spawned spawn(const QByteArray &program, const QByteArrayList &arguments, const SpawnOptions &options = {});
