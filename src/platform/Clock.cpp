/*
 * A clock function set on System takes precedence. Otherwise this returns steady-clock time since
 * System::clockStart, truncated to 32 bits so it wraps.
 */
#include "platform/Clock.h"

#include <chrono>
#include <utility>

#include "platform/System.h"

namespace platform {

std::uint32_t Milliseconds()
{
    const System& system = GetSystem();
    if (system.clock)
        return system.clock();
    auto elapsed = std::chrono::steady_clock::now() - system.clockStart;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return static_cast<std::uint32_t>(ms);
}

} // namespace platform
