/*
 * Draws every random number from one of two 32-bit states held in the System, chosen by
 * visualRandActive, which VisualRandScope sets while it lives. Each draw steps the chosen state
 * with a linear congruential step and returns bits 16 to 30.
 */
#include "platform/Random.h"

#include <cstdint>

#include "platform/System.h"

namespace platform {

int Rand()
{
    System& system = GetSystem();
    std::uint32_t& state = system.visualRandActive ? system.visualRandState : system.randState;
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

void SeedRand(unsigned int seed) { GetSystem().randState = seed; }

void SeedVisualRand(unsigned int seed) { GetSystem().visualRandState = seed; }

VisualRandScope::VisualRandScope()
{
    System& system = GetSystem();
    // Only the scope that turned the flag on turns it off, so inner scopes leave it set until the
    // outermost one ends.
    m_switched = !system.visualRandActive;
    system.visualRandActive = true;
}

VisualRandScope::~VisualRandScope()
{
    if (m_switched)
        GetSystem().visualRandActive = false;
}

} // namespace platform
