/*
 * Returns the current local calendar time field by field. It comes from a source a test installed
 * on the system when there is one, and otherwise from the system clock split by localtime_r.
 */
#include "platform/LocalTime.h"

#include <chrono>
#include <ctime>

#include "platform/System.h"

namespace platform {
namespace {

LocalDateTime SystemLocalTime()
{
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Taken from the same time point as the seconds, so the two fields agree.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    localtime_r(&seconds, &parts);
    LocalDateTime result;
    result.year = static_cast<std::uint16_t>(parts.tm_year + 1900);
    result.month = static_cast<std::uint16_t>(parts.tm_mon + 1);
    result.dayOfWeek = static_cast<std::uint16_t>(parts.tm_wday);
    result.day = static_cast<std::uint16_t>(parts.tm_mday);
    result.hour = static_cast<std::uint16_t>(parts.tm_hour);
    result.minute = static_cast<std::uint16_t>(parts.tm_min);
    result.second = static_cast<std::uint16_t>(parts.tm_sec);
    // Before the epoch the remainder is negative in C++, so it is clamped to zero.
    result.milliseconds = static_cast<std::uint16_t>(millis < 0 ? 0 : millis);
    return result;
}

} // namespace

LocalDateTime GetLocalDateTime()
{
    // An empty source falls back to the real clock.
    const auto& source = GetSystem().localTime;
    return source ? source() : SystemLocalTime();
}

} // namespace platform
