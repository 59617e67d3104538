/*
 * Keeps the one shared settings record, made on first use, and works out the interface scale and
 * the screen's size in interface pixels from it.
 */
#include "core/GameSettings.h"

#include <algorithm>

GameSettings& GetGameSettings()
{
    static GameSettings settings;
    return settings;
}

float ChooseInterfaceScale(std::int32_t screenWidth, std::int32_t screenHeight)
{
    constexpr float kLayoutWidth = 640.0f, kLayoutHeight = 480.0f;
    // The smaller ratio keeps the whole layout on screen: 1280 x 720 gives min(2, 1.5) = 1.5.
    const float scale = std::min(static_cast<float>(screenWidth) / kLayoutWidth,
                                 static_cast<float>(screenHeight) / kLayoutHeight);
    return std::max(1.0f, scale);
}

float InterfaceScale(const GameSettings& settings)
{
    // A zero or negative scale counts as 1, so the width and height below never divide by it.
    return settings.interfaceScale > 0.0f ? settings.interfaceScale : 1.0f;
}

float InterfaceWidth(const GameSettings& settings)
{
    return static_cast<float>(settings.screenWidth) / InterfaceScale(settings);
}

float InterfaceHeight(const GameSettings& settings)
{
    return static_cast<float>(settings.screenHeight) / InterfaceScale(settings);
}
