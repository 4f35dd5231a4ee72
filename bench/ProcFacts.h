#pragma once

// What /proc tells of a running process.

#include "platform/files/FolderListing.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/types.h>
#include <unistd.h>

namespace bench {

// utime + stime of the whole process, in seconds.
inline double cpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // Fields after the command name, which sits in parentheses.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i >= 14)
            ticks += std::stod(field);
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A "Key: value" line's number from a status file of /proc (VmHWM, VmRSS:
// KiB; voluntary_ctxt_switches: a count).
inline double statusValue(const std::string &path, const std::string &key)
{
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1));
    }
    return 0;
}

// The program name a process runs under: its command line's first word.
inline std::string commandOf(pid_t pid)
{
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    std::string program;
    std::getline(cmdline, program, '\0');
    return program;
}

// Whether process `pid` runs on this process's X display (other sessions
// on the machine may run the same program).
inline bool onThisDisplay(pid_t pid)
{
    const char *display = std::getenv("DISPLAY");
    std::ifstream environ("/proc/" + std::to_string(pid) + "/environ");
    const std::string wanted = std::string("DISPLAY=") + (display ? display : "");
    for (std::string entry; std::getline(environ, entry, '\0');) {
        if (entry == wanted)
            return true;
    }
    return false;
}

// The newest process on this display whose command line's first word
// `matches`, or 0.
inline pid_t findOnThisDisplay(const std::function<bool(const std::string &program)> &matches)
{
    const platform::FolderListing proc = platform::openFolderListing("/proc");
    if (!proc)
        return 0;
    pid_t found = 0;
    while (const dirent *entry = ::readdir(proc.get())) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid > 0 && matches(commandOf(pid)) && onThisDisplay(pid))
            found = pid;
    }
    return found;
}

// Whether `program` (a path or a name) names the program `name`.
inline bool isProgram(const std::string &program, const std::string &name)
{
    return program == name
        || (program.size() > name.size() && program.compare(program.size() - name.size(), name.size(), name) == 0
            && program[program.size() - name.size() - 1] == '/');
}

} // namespace bench
