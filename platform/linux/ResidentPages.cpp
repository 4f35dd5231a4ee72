#include "platform/process/ResidentPages.h"

#include <cstdint>

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

struct Search {
    std::uintptr_t address;
    bool found = false;
};

// Whether `info`'s library has a loaded segment holding `address`.
bool holds(const dl_phdr_info &info, std::uintptr_t address)
{
    for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info.dlpi_phdr[i];
        const std::uintptr_t start = info.dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && address >= start && address - start < segment.p_memsz)
            return true;
    }
    return false;
}

int releaseIfHolding(dl_phdr_info *info, size_t, void *data)
{
    Search &search = *static_cast<Search *>(data);
    if (!holds(*info, search.address))
        return 0;
    search.found = true;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        // Read-only data alone: a written segment (relocations among them)
        // holds what is in no file, and code is left to the system.
        if (segment.p_type != PT_LOAD || segment.p_flags != PF_R || segment.p_filesz == 0)
            continue;
        const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        // Whole pages inside the segment: a page shared with a neighbouring
        // segment stays.
        const std::uintptr_t from = (start + page - 1) / page * page;
        const std::uintptr_t to = (start + segment.p_filesz) / page * page;
        if (from < to)
            ::madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
    }
    return 1;
}

} // namespace

void releaseReadOnlyData(const void *address)
{
    Search search{reinterpret_cast<std::uintptr_t>(address)};
    ::dl_iterate_phdr(releaseIfHolding, &search);
}

} // namespace platform
