#include "platform/files/ItemKinds.h"

#include "platform/files/FolderHandle.h"
#include "platform/files/FolderListing.h"

#include <QHash>

#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

ItemKind kindOfStat(int result, const struct stat &st)
{
    if (result != 0)
        return ItemKind::Missing;
    if (S_ISDIR(st.st_mode))
        return ItemKind::Directory;
    return S_ISREG(st.st_mode) ? ItemKind::File : ItemKind::Other;
}

// Where `path` splits into its folder and a name that can be looked up
// from it, or -1 for a path that is tested whole: relative paths, names
// right below the root, a trailing slash, a NUL, and paths too long for the
// system.
qsizetype splitAt(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0 || slash == path.size() - 1 || path.size() >= PATH_MAX || path.contains('\0'))
        return -1;
    return slash;
}

// The listing of the folder that `handle` is open on, opened by "." from
// the folder itself, so that it needs search as well as read permission: a
// folder that may be read but not searched lists names that no look-up
// reaches. None where either is refused.
FolderListing searchedListing(const Descriptor &handle)
{
    if (!handle.isOpen())
        return {};
    return openFolderListing(Descriptor(::openat(handle.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

// From this many names in one folder on, listing the folder costs less than
// looking each name up.
constexpr qsizetype ListFrom = 32;

// The directory-entry types that a listing of the folder of paths[begin,
// end) gives their names, one per path in that order (DT_UNKNOWN where the
// listing did not give one); empty when the folder may not be both searched
// and read. The listing stops after a few entries per name sought, so that
// a few names from a crowded folder do not pay for all of it; names it did
// not reach are looked up.
QList<unsigned char> listedTypes(const QByteArrayList &paths, qsizetype begin, qsizetype end, qsizetype slash)
{
    const FolderListing listing = searchedListing(openFolderWithoutLinks(paths[begin].first(slash + 1).constData()));
    if (!listing)
        return {};
    // The names sit side by side in one buffer: the listing comes in its own
    // order, and comparing against names spread over thousands of paths
    // would miss the processor's caches on nearly every entry. The buffer is
    // reserved whole, so the views into it stay valid while it fills.
    qsizetype size = 0;
    for (qsizetype i = begin; i < end; ++i)
        size += paths[i].size() - slash - 1;
    QByteArray names;
    names.reserve(size);
    QHash<QByteArrayView, qsizetype> where; // a name's place in paths[begin, end)
    where.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        const qsizetype at = names.size();
        names.append(QByteArrayView(paths[i]).sliced(slash + 1));
        // A name given twice keeps its later place; the earlier one is
        // looked up on its own.
        where.insert(QByteArrayView(names).sliced(at), i - begin);
    }
    QList<unsigned char> types;
    types.resize(end - begin, DT_UNKNOWN);
    for (qsizetype budget = 4 * (end - begin); budget > 0; --budget) {
        const dirent *entry = ::readdir(listing.get());
        if (!entry)
            break;
        const auto found = where.constFind(QByteArrayView(entry->d_name));
        if (found != where.cend())
            types[*found] = entry->d_type;
    }
    return types;
}

} // namespace

ItemKind itemKind(const QByteArray &path)
{
    struct stat st{};
    // A NUL ends the path early for the file system: the item there is not
    // the one these bytes name.
    if (path.isEmpty() || path.contains('\0'))
        return ItemKind::Missing;
    return kindOfStat(::stat(path.constData(), &st), st);
}

ItemKind ItemTester::kindOf(const QByteArray &path)
{
    const qsizetype slash = splitAt(path);
    if (slash < 0)
        return itemKind(path);

    const QByteArrayView folder(path.constData(), slash + 1);
    if (folder != m_folder) {
        m_folderFd.close();
        m_folder = folder.toByteArray();
        m_folderFd = openFolderWithoutLinks(m_folder.constData());
    }
    if (!m_folderFd.isOpen())
        return itemKind(path);

    struct stat st{};
    return kindOfStat(::fstatat(m_folderFd.get(), path.constData() + slash + 1, &st, 0), st);
}

QList<ItemKind> itemKinds(const QByteArrayList &paths)
{
    QList<ItemKind> kinds;
    kinds.reserve(paths.size());
    ItemTester tester;
    for (qsizetype begin = 0, end = 0; begin < paths.size(); begin = end) {
        const QByteArray &first = paths[begin];
        const qsizetype slash = splitAt(first);
        end = begin + 1;
        while (slash > 0 && end < paths.size() && splitAt(paths[end]) == slash
               && paths[end].startsWith(QByteArrayView(first).first(slash + 1)))
            ++end;
        QList<unsigned char> listed;
        if (end - begin >= ListFrom)
            listed = listedTypes(paths, begin, end, slash);
        for (qsizetype i = begin; i < end; ++i) {
            switch (listed.value(i - begin, DT_UNKNOWN)) {
            case DT_DIR: kinds.append(ItemKind::Directory); break;
            case DT_REG: kinds.append(ItemKind::File); break;
            case DT_FIFO:
            case DT_SOCK:
            case DT_CHR:
            case DT_BLK: kinds.append(ItemKind::Other); break;
            default: kinds.append(tester.kindOf(paths[i]));
            }
        }
    }
    return kinds;
}

} // namespace platform
