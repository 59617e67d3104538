#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since the program started, wrapping like a 32-bit counter.
std::uint32_t Milliseconds();
// A test drives time by hand through System::clock.

} // namespace platform
