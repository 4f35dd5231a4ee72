#pragma once

#include "platform/process/Descriptor.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>

namespace platform {

// What is at a path: nothing, a folder, a regular file, or anything else
// (a FIFO, a device, a socket), which no reader can take for a file.
enum class ItemKind { Missing, Directory, File, Other };

// What is at `path`, asked of the file system on the path's own bytes.
// A symbolic link in the last component is followed, so a link counts as
// what it points at; a dangling link, or a path behind a folder without
// search permission, or bytes holding a NUL (no file name can), is Missing.
ItemKind itemKind(const QByteArray &path);

// itemKind for many paths in a row. While paths stay in one folder, that
// folder is held open and only each path's last name is looked up in it,
// instead of walking every path from the root. The answers are itemKind's,
// save that a folder moved while its paths are being tested is still the
// one looked in.
class ItemTester {
public:
    ItemTester() = default;
    ItemTester(const ItemTester &) = delete;
    ItemTester &operator=(const ItemTester &) = delete;

    ItemKind kindOf(const QByteArray &path);

private:
    QByteArray m_folder; // of the path before, up to and with its last slash
    Descriptor m_folderFd; // open on m_folder; closed when its paths are tested whole
};

// itemKind for each of `paths`, in order, through one ItemTester. Where
// many paths in a row share a folder that may be searched and read, the
// folder is listed once: a name it lists as a file or a folder needs no
// look-up of its own. Links and names it does not list are looked up.
QList<ItemKind> itemKinds(const QByteArrayList &paths);

} // namespace platform
