#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Starts `program` (looked up in PATH) with `arguments`, detached, so
// that it holds nothing of this process: standard input, output and error
// on /dev/null, every signal at its default disposition (SIGPIPE included),
// an empty signal mask, and no descriptor beyond 0 to 2; it belongs to
// neither this process nor its process group, and outlives it. A host that
// reads this process's output to its end then never waits for it, and
// nothing it prints reaches this process. False when it could not be
// started.
bool startDetachedQuietly(const QString &program, const QStringList &arguments);

} // namespace platform
