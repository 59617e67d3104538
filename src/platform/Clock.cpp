#include "platform/Clock.h"

#include <chrono>
#include <utility>

#include "platform/System.h"

namespace platform {
namespace {

const std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

} // namespace

std::uint32_t Milliseconds()
{
    const auto& source = GetSystem().clock;
    if (source)
        return source();
    auto elapsed = std::chrono::steady_clock::now() - g_start;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return static_cast<std::uint32_t>(ms);
}

} // namespace platform
