#pragma once

#include <cstdint>

namespace platform {

// Suspends the calling thread for about the given number of milliseconds.
void SleepMilliseconds(std::uint32_t milliseconds);
// Tests neither wait nor lose the count of pauses through System::sleep.

} // namespace platform
