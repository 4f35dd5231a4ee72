// Stands in for a desktop's settings program where a test must not start
// the real one, and tells what it was given: built as
// "gnome-control-center" (and, for the default opener, "xdg-open") into a
// directory that such a test puts first in PATH.
//
// With KELO_STANDIN_RECORD set it first appends one line to that file: its
// pid, its arguments, what each open descriptor refers to, and its ignored
// and blocked signal sets. Then, with KELO_STANDIN_SLEEP set, it sleeps
// that many seconds with every descriptor it was given still open.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// "fd=target" for every open descriptor, read before anything else is
// opened (the listing's own descriptor excepted).
std::string descriptors()
{
    std::string list;
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return list;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(dir))
            continue;
        char target[4096] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        list += std::string(" fd") + entry->d_name + "=" + (length > 0 ? std::string(target, length) : "?");
    }
    closedir(dir);
    return list;
}

// The SigIgn and SigBlk lines of /proc/self/status, as "SigIgn=... SigBlk=...".
std::string signalSets()
{
    std::string sets;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            for (const char *name : {"SigIgn:", "SigBlk:"}) {
                if (std::strncmp(line, name, std::strlen(name)) == 0) {
                    std::string value(line + std::strlen(name));
                    value.erase(0, value.find_first_not_of(" \t"));
                    value.erase(value.find_last_not_of("\n") + 1);
                    sets += std::string(" ") + std::string(name, std::strlen(name) - 1) + "=" + value;
                }
            }
        }
        std::fclose(status);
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
    if (const char *record = std::getenv("KELO_STANDIN_RECORD")) {
        if (FILE *file = std::fopen(record, "a")) {
            std::fputs(line.c_str(), file);
            std::fclose(file);
        }
    }
    if (const char *seconds = std::getenv("KELO_STANDIN_SLEEP"))
        sleep(static_cast<unsigned>(std::atoi(seconds)));
    return 0;
}
