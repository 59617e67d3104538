#pragma once

#include <array>
#include <cstdint>

#include "platform/GraphicsDevice.h"

// The frame's light table, which the renderer holds: writers (the level,
// the sky, a screen) append while fewer than 30 are held; applying it once
// a frame hands the lights to the device, keeps the last directional one
// as the main light and empties the table.
class CPLightTable {
  public:
    static constexpr int kMaxLights = 30;

    // False, with the table unchanged, when it is full.
    bool Add(const platform::Light& light);
    std::int32_t GetCount() const { return m_count; }
    // Sets and enables the table's lights on the device, lamps scaled by
    // the light coefficient, and disables the rest of the 30; then the
    // table is empty. Without a device only the emptying happens.
    void Apply(platform::GraphicsDevice* device, float coefficient);
    const platform::Light& GetMainLight() const { return m_mainLight; }

    // Whether this frame applied the table yet; a frame starts without.
    bool WasApplied() const { return m_applied; }
    void BeginFrame() { m_applied = false; }
    // A frame not drawn lets its lights go, or they would take places in
    // the next one.
    void Clear() { m_count = 0; }

  private:
    std::array<platform::Light, kMaxLights> m_lights{};
    std::int32_t m_count = 0;
    bool m_applied = false;
    platform::Light m_mainLight;
};
