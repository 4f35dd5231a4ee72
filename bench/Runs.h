#pragma once
// Shared by the process timers: command lines, start of a child, medians.
//
// A command list is `LABEL PROGRAM ARG... :: LABEL PROGRAM ARG... :: ...`.
// Words of the form NAME=VALUE before PROGRAM are set in the child's
// environment, and NAME= (empty value) removes NAME from it.
#include "platform/process/Descriptor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace bench {

struct Command {
    std::string label;
    std::vector<std::string> env; // NAME=VALUE, or NAME= to unset
    std::vector<std::string> argv;
};

inline std::vector<Command> parseCommands(int argc, char **argv, int first)
{
    std::vector<Command> commands(1);
    for (int i = first; i < argc; ++i) {
        const std::string word = argv[i];
        Command &c = commands.back();
        if (word == "::") {
            commands.emplace_back();
        } else if (c.label.empty()) {
            c.label = word;
        } else if (c.argv.empty() && word.find('=') != std::string::npos && word.find('/') > word.find('=')) {
            c.env.push_back(word);
        } else {
            c.argv.push_back(word);
        }
    }
    commands.erase(std::remove_if(commands.begin(), commands.end(), [](const Command &c) { return c.argv.empty(); }),
                   commands.end());
    return commands;
}

// In the child after fork(): environment, quiet output, exec. Never returns.
[[noreturn]] inline void execCommand(const Command &c)
{
    for (const std::string &e : c.env) {
        const auto eq = e.find('=');
        const std::string name = e.substr(0, eq);
        if (eq + 1 == e.size())
            ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), e.c_str() + eq + 1, 1);
    }
    {
        platform::Descriptor null(::open("/dev/null", O_RDWR));
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            ::dup2(null.get(), fd);
        // Opened in place of a closed standard descriptor: kept.
        if (null.get() <= STDERR_FILENO)
            null.release();
    }
    std::vector<char *> args;
    for (const std::string &a : c.argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

inline double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace bench
