#pragma once

#include "platform/process/Descriptor.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

// Both ends of a pipe, each closed when it goes. Needs no Qt.
struct Pipe {
    // A new pipe, made with pipe2() and `flags` (O_CLOEXEC, ...); neither
    // end is open where none could be made.
    explicit Pipe(int flags)
    {
        int ends[2];
        if (::pipe2(ends, flags) == 0) {
            read = Descriptor(ends[0]);
            write = Descriptor(ends[1]);
        }
    }

    bool isOpen() const { return read.isOpen() && write.isOpen(); }

    Descriptor read;
    Descriptor write;
};

} // namespace platform
