#pragma once

#include <cstdint>

#include "Render/BlurGrid.h"
#include "core/Object.h"
#include "platform/MathTypes.h"

// Values the game keeps on the renderer: the list of the level's dynamic
// geometry, the gloom tint, the motion and radial blur with the blur grid,
// the light coefficient the lamps shine by, the level's material colour,
// the tuning index and the draw walk's count. The renderer draws none of
// them itself; the game and the scripts set and read them.
class CPRenderGameValues {
  public:
    CPRenderGameValues();

    void GetDynamicList(CPObjectPtr& out) const { out = m_dynamicList; }
    void SetDynamicList(const CPObjectPtr& list) { m_dynamicList = list; }
    // The gloom tint: a strength of 0 turns it off.
    void SetTintStrength(float strength);
    void SetTintAlpha(std::uint8_t alpha) { m_tintAlpha = alpha; }
    bool IsTintOn() const { return m_tintOn != 0; }
    float GetTintStrength() const { return m_tintStrength; }
    std::uint8_t GetTintAlpha() const { return m_tintAlpha; }
    ColorValue& MaterialColor() { return m_materialColor; }
    // The motion blur the scripts switch: on (1) with an amount, or off (0)
    // with amount 0.
    std::int32_t& MotionBlurOn() { return m_motionBlurOn; }
    float& MotionBlurAmount() { return m_motionBlurAmount; }
    float& LightCoefficient() { return m_lightCoefficient; }
    float GetLightCoefficient() const { return m_lightCoefficient; }
    float& RadialBlur() { return m_radialBlur; }
    std::int32_t& TuningIndex() { return m_tuningIndex; }
    std::int32_t& DrawWalkCount() { return m_drawWalkCount; }
    // While the motion-blur setting is on, aims the blur grid from
    // (width / 2, (blur + 1) x height / 2); otherwise does nothing.
    void SetRadialBlurCenter(float blur);
    CPBlurGrid& GetBlurGrid() { return m_blurGrid; }

  private:
    CPObjectPtr m_dynamicList;
    std::int32_t m_tintOn = 0;
    float m_tintStrength = 0.0f;
    std::uint8_t m_tintAlpha = 255;
    ColorValue m_materialColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t m_motionBlurOn = 0;
    float m_motionBlurAmount = 0.0f;
    float m_lightCoefficient = 1.0f;
    float m_radialBlur = 0.0f;
    std::int32_t m_tuningIndex = 0;
    std::int32_t m_drawWalkCount = 0;
    CPBlurGrid m_blurGrid;
};
