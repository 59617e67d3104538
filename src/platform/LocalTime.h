#pragma once

#include <cstdint>

namespace platform {

// A moment of the local calendar, field by field, as the game stores it in
// its save files.
struct LocalDateTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;     // 1 to 12
    std::uint16_t dayOfWeek = 0; // 0 is Sunday
    std::uint16_t day = 0;       // 1 to 31
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};

// The current local date and time.
LocalDateTime GetLocalDateTime();
// Tests fix it through System::localTime.

} // namespace platform
