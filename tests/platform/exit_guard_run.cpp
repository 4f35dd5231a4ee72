// A process that ends with exit(1), as Qt's X11 plugin ends a running
// program whose display went away: on its main thread, or on a thread of
// its own with "thread". With "armed" it first arms endEveryExitWithZero().
// It writes "last step" from its last step (atEnding), and "destroyed" from
// the destructor of a static object made before anything else.
#include "platform/process/Ending.h"

#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

void say(const char *word)
{
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, word, std::strlen(word));
}

struct SaysWhenDestroyed {
    ~SaysWhenDestroyed() { say("destroyed\n"); }
};

bool given(int argc, char **argv, const char *option)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    static SaysWhenDestroyed made;
    platform::atEnding([] { say("last step\n"); });
    if (given(argc, argv, "armed"))
        platform::endEveryExitWithZero();
    if (given(argc, argv, "thread"))
        std::thread([] { std::exit(1); }).join();
    std::exit(1);
}
