#pragma once

#include <QString>
#include <QStringList>

class QProcess;

namespace platform {

// What a started program's standard output is connected to.
enum class ChildOutput {
    Discarded, // /dev/null
    Read,      // a pipe that the starting QProcess reads
};

// Prepares `process` so that the program it starts holds nothing of this
// process: standard input and error on /dev/null, standard output on
// /dev/null or on the QProcess's own pipe, every signal at its default
// disposition (SIGPIPE included), an empty signal mask, and no descriptor
// beyond 0 to 2. A host that reads this process's output to its end then
// never waits for a program started from here.
void prepareQuietChild(QProcess &process, ChildOutput output);

// Starts `program` (looked up in PATH) with `arguments`, detached and
// prepared as above. False when it could not be started.
bool startDetachedQuietly(const QString &program, const QStringList &arguments);

} // namespace platform
