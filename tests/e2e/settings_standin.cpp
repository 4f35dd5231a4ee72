// Stands in for a desktop's settings program where a test must not start
// the real one, and tells what it was given: built as
// "gnome-control-center" (and, for the default opener, "xdg-open") into a
// directory that such a test puts first in PATH.
//
// With KELO_STANDIN_RECORD set it first appends one line to that file: its
// pid, its arguments, what each open descriptor refers to, and its ignored
// and blocked signal sets. Then, with KELO_STANDIN_SLEEP set, it sleeps
// that many seconds with every descriptor it was given still open.
#include "platform/files/FolderListing.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// "fd=target" for every open descriptor, read before anything else is
// opened (the listing's own descriptor excepted).
std::string descriptors()
{
    std::string list;
    const platform::FolderListing listing = platform::openFolderListing("/proc/self/fd");
    if (!listing)
        return list;
    while (const dirent *entry = readdir(listing.get())) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(listing.get()))
            continue;
        char target[4096] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        list += std::string(" fd") + entry->d_name + "=" + (length > 0 ? std::string(target, length) : "?");
    }
    return list;
}

// The SigIgn and SigBlk lines of /proc/self/status, as "SigIgn=... SigBlk=...".
std::string signalSets()
{
    std::string sets;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        for (const char *name : {"SigIgn:", "SigBlk:"}) {
            if (line.compare(0, std::strlen(name), name) == 0) {
                std::string value = line.substr(std::strlen(name));
                value.erase(0, value.find_first_not_of(" \t"));
                sets += std::string(" ") + std::string(name, std::strlen(name) - 1) + "=" + value;
            }
        }
    }
    return sets;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string open = descriptors();
    std::string line = "pid=" + std::to_string(getpid()) + " args=";
    for (int i = 1; i < argc; ++i)
        line += std::string(i > 1 ? "," : "") + argv[i];
    line += open + signalSets() + "\n";
    if (const char *record = std::getenv("KELO_STANDIN_RECORD"))
        std::ofstream(record, std::ios::app) << line;
    if (const char *seconds = std::getenv("KELO_STANDIN_SLEEP"))
        sleep(static_cast<unsigned>(std::atoi(seconds)));
    return 0;
}
