/*
 * Loads a library that lies in the running executable's own folder and looks up one symbol in it,
 * giving null when any step fails.
 */
#include "platform/process/LoadableModule.h"

#include <climits>
#include <cstring>
#include <string.h>
#include <dlfcn.h>
#include <unistd.h>

namespace platform {

void *moduleSymbol(const char *fileName, const char *symbol)
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    // readlink cuts a longer path off without an error, so a full buffer counts as failure.
    if (length <= 0 || length >= ssize_t(sizeof path))
        return nullptr;
    char *slash = static_cast<char *>(::memrchr(path, '/', size_t(length)));
    const size_t nameLength = std::strlen(fileName);
    if (!slash || size_t(slash + 1 - path) + nameLength >= sizeof path)
        return nullptr;
    std::memcpy(slash + 1, fileName, nameLength + 1);
    void *module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    return module ? ::dlsym(module, symbol) : nullptr;
}

} // namespace platform
