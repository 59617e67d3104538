#pragma once

#include <cstdint>

namespace platform {

// A sample on the full scale of -1..1 as a 16-bit one: scaled by 32768,
// rounded half up and held to the 16-bit range, so a full-scale input maps
// onto every 16-bit value and anything past full scale clips instead of
// wrapping round. Not a number is silence.
inline std::int16_t ToSample16(double value)
{
    const double scaled = value * 32768.0 + 0.5;
    if (scaled >= 32767.0)
        return 32767;
    // Truncating a positive number is rounding it down.
    if (scaled >= -32767.0)
        return static_cast<std::int16_t>(static_cast<std::int32_t>(scaled + 32768.0) - 32768);
    return scaled < 0.0 ? -32768 : 0;
}

} // namespace platform
