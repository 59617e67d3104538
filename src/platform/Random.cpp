#include "platform/Random.h"

#include <cstdint>

#include "platform/System.h"

namespace platform {

int Rand()
{
    std::uint32_t& state = GetSystem().randState;
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

void SeedRand(unsigned int seed) { GetSystem().randState = seed; }

} // namespace platform
