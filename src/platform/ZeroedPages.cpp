/*
 * Hands out cleared blocks: below kZeroedPagesMapped bytes from calloc, from there on as private
 * anonymous mappings, which arrive zeroed; FreeZeroed picks the release by the same size test.
 */
#include "platform/ZeroedPages.h"

#include <cstdlib>

#include <sys/mman.h>

namespace platform {

std::uint8_t* AllocateZeroed(std::size_t size)
{
    if (size < kZeroedPagesMapped)
        return static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(pages);
}

void FreeZeroed(std::uint8_t* bytes, std::size_t size)
{
    if (!bytes)
        return;
    if (size < kZeroedPagesMapped) {
        std::free(bytes);
        return;
    }
    munmap(bytes, size);
}

} // namespace platform
