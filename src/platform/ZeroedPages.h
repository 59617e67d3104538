#pragma once

#include <cstddef>
#include <cstdint>

// Cleared memory that takes up only the pages written. calloc gives that
// only when it maps a new block; once the allocator holds freed space
// large enough (a level unloaded), it clears that space by writing it, and
// a buffer of which a frame writes only the start is resident whole.
namespace platform {

// Null when the memory cannot be had. Blocks from kZeroedPagesMapped bytes
// on are mapped apart; smaller ones come from the allocator.
std::uint8_t* AllocateZeroed(std::size_t size);
// `size` as it was allocated.
void FreeZeroed(std::uint8_t* bytes, std::size_t size);

constexpr std::size_t kZeroedPagesMapped = 64 * 1024;

} // namespace platform
