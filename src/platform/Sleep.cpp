/*
 * Pauses the caller through the sleep hook of the system in force when one is set, and otherwise
 * through std::this_thread.
 */
#include "platform/Sleep.h"

#include <chrono>
#include <thread>

#include "platform/System.h"

namespace platform {

void SleepMilliseconds(std::uint32_t milliseconds)
{
    const auto& sleep = GetSystem().sleep;
    if (sleep) {
        sleep(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace platform
