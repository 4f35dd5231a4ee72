#include "platform/files/ReplaceFile.h"

#include "platform/process/Descriptor.h"
#include "platform/process/Ending.h"
#include "platform/process/WriteAll.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The new files made beside their targets and not yet in place. Whichever
// way the process ends (terminate(), a signal, the time limit), its last
// step removes them, and no new one is made from then on: a signal during
// a write leaves the old file or the new one, nothing beside it. The last
// steps run on the thread that ends the process, while the writing thread
// goes on: the lock is held only to make or forget a name, never for the
// write itself, so the ending never waits on a slow file system. A name
// removed under a write makes the write fail, which the ending overtakes.
class NewFiles {
public:
    static NewFiles &instance()
    {
        // Never destroyed: the last step may run after static destructors.
        static NewFiles *const files = [] {
            auto *made = new NewFiles;
            atEnding([made] { made->removeAll(); });
            return made;
        }();
        return *files;
    }

    // Opens `name` as a new file, kept for removal at the ending; closed
    // when the process is ending already or no file could be made (errno).
    Descriptor open(const std::string &name, mode_t mode)
    {
        const std::lock_guard lock(m_lock);
        if (m_ending) {
            errno = EINTR;
            return {};
        }
        Descriptor file(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (file.isOpen())
            m_names.push_back(name);
        return file;
    }

    // `name` is in place or removed: nothing left to remove at the ending.
    void forget(const std::string &name)
    {
        const std::lock_guard lock(m_lock);
        m_names.erase(std::remove(m_names.begin(), m_names.end(), name), m_names.end());
    }

private:
    void removeAll()
    {
        const std::lock_guard lock(m_lock);
        m_ending = true;
        for (const std::string &name : m_names)
            ::unlink(name.c_str());
        m_names.clear();
    }

    std::mutex m_lock;
    std::vector<std::string> m_names;
    bool m_ending = false;
};

// What the path to be written holds, links followed.
struct Target {
    enum Kind { Nothing, RegularFile, Refused } kind = Refused;
    std::string path; // the file itself, after any link
    mode_t mode = 0;  // its permissions, for a regular file
    uid_t owner = 0;  // and its owner and group
    gid_t group = 0;
};

Target targetOf(const char *path)
{
    struct stat st{};
    if (::lstat(path, &st) != 0)
        return errno == ENOENT ? Target{Target::Nothing, path} : Target{};
    std::string file = path;
    if (S_ISLNK(st.st_mode)) {
        // Only a link that leads to something is followed: where it leads
        // nowhere, a new file would appear at a place the path never named.
        char resolved[PATH_MAX];
        if (!::realpath(path, resolved) || ::lstat(resolved, &st) != 0)
            return {};
        file = resolved;
    }
    if (!S_ISREG(st.st_mode))
        return {};
    return {Target::RegularFile, file, static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
}

// Whether the path still holds what `target` found there: still nothing, or
// still a regular file. Something else put there meanwhile is left alone.
bool unchanged(const Target &target)
{
    struct stat st{};
    if (::lstat(target.path.c_str(), &st) != 0)
        return errno == ENOENT && target.kind == Target::Nothing;
    return target.kind == Target::RegularFile && S_ISREG(st.st_mode);
}

// A new file beside `path`, made for this write alone; closed when none
// could be made. Its name is the path's with a suffix, or, where that name
// would be too long for the folder, a short one of its own.
Descriptor newFileBeside(const std::string &path, std::string &name)
{
    static std::atomic<unsigned> serial{0};
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    bool shortName = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix = ".new-" + std::to_string(::getpid()) + '-' + std::to_string(serial++);
        name = (shortName ? folder : path) + suffix;
        Descriptor file = NewFiles::instance().open(name, 0666);
        if (file.isOpen())
            return file;
        if (errno == ENAMETOOLONG && !shortName)
            shortName = true;
        else if (errno != EEXIST)
            return {};
    }
    return {};
}

// Puts the new file `name` in the target's place, if the place still holds
// what the target found.
bool putInPlace(const std::string &name, const Target &target)
{
    if (!unchanged(target))
        return false;
    if (target.kind == Target::Nothing) {
        // A link fails where something appeared meanwhile, which a rename
        // would replace.
        if (::link(name.c_str(), target.path.c_str()) == 0) {
            ::unlink(name.c_str());
            return true;
        }
        if (errno == EEXIST || !unchanged(target))
            return false;
    }
    return ::rename(name.c_str(), target.path.c_str()) == 0;
}

// Gives the new file the old one's owner, group and permissions, as far as
// this process may: another owner needs the privilege to give files away,
// and a group must be one of this process's own.
bool takeOver(const Target &target, int fd, mode_t leastMode)
{
    if (target.kind != Target::RegularFile) {
        // A file of its own: what the umask left, and at least `leastMode`.
        struct stat st{};
        if (leastMode == 0 || (::fstat(fd, &st) == 0 && (st.st_mode & leastMode) == leastMode))
            return true;
        return ::fchmod(fd, (st.st_mode & 07777) | leastMode) == 0;
    }
    if (::fchown(fd, target.owner, target.group) != 0)
        ::fchown(fd, static_cast<uid_t>(-1), target.group);
    // After the owner: a change of owner clears the set-user-ID bit.
    return ::fchmod(fd, target.mode) == 0;
}

bool writeBeside(const Target &target, Descriptor &file, const std::string &name, const char *bytes,
                 std::size_t size, mode_t leastMode)
{
    if (!takeOver(target, file.get(), leastMode))
        return false;
    if (!writeAll(file.get(), bytes, size) || ::fdatasync(file.get()) != 0 || !file.close())
        return false;
    return putInPlace(name, target);
}

} // namespace

bool replaceRegularFile(const char *path, const char *bytes, std::size_t size, mode_t leastMode)
{
    if (!path || !*path)
        return false;
    const Target target = targetOf(path);
    if (target.kind == Target::Refused)
        return false;
    std::string name;
    Descriptor file = newFileBeside(target.path, name);
    // Never written in place: a write cut short there (a full file
    // system, the file-size limit) would leave neither the old file nor
    // the new one.
    if (!file.isOpen())
        return false;
    const bool written = writeBeside(target, file, name, bytes, size, leastMode);
    if (!written)
        ::unlink(name.c_str());
    NewFiles::instance().forget(name);
    return written;
}

} // namespace platform
