#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One folder named on the command line: the text the window shows for it,
// and its path exactly as the argument spelled it, as bytes.
struct Folder {
    QString label;
    QByteArray path;

    friend bool operator==(const Folder &, const Folder &) = default;
};

// A `label=path` argument split at its first "=" that stands as a whole
// character (an "=" joined with a following combining mark does not count).
// Nothing is trimmed or resolved; either side may be empty. No "=" at all:
// nothing.
std::optional<Folder> parseArgument(const QByteArray &argument);

// The folders of every argument after the program path, in order.
QList<Folder> parseFolders(int argc, const char *const *argv);
