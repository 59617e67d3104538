/*
 * Sets up the blur grid to the screen's size on construction, keeps the tint's on flag in step
 * with its strength, and aims the radial blur only while the game's motion-blur setting is on.
 */
#include "Render/RenderGameValues.h"

#include "Render/RenderSettings.h"
#include "core/GameSettings.h"

namespace {

// Blur grid cells of 40 pixels on the 640 x 480 screen.
constexpr std::int32_t kBlurColumns = 16;
constexpr std::int32_t kBlurRows = 12;

} // namespace

CPRenderGameValues::CPRenderGameValues()
{
    m_blurGrid.Resize(kBlurColumns, kBlurRows, static_cast<float>(GetScreenWidth()),
                      static_cast<float>(GetScreenHeight()));
}

void CPRenderGameValues::SetTintStrength(float strength)
{
    m_tintStrength = strength;
    m_tintOn = strength == 0.0f ? 0 : 1;
}

void CPRenderGameValues::SetRadialBlurCenter(float blur)
{
    if (GetGameSettings().motionBlur == 0)
        return;
    const float width = static_cast<float>(GetScreenWidth());
    const float height = static_cast<float>(GetScreenHeight());
    // Example: blur -1 aims at y = 0, blur 0 at height / 2, blur 1 at y = height.
    m_blurGrid.Aim({width * 0.5f, (blur + 1.0f) * height * 0.5f});
}
