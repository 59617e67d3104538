/*
 * Chooses the back buffer size and window mode in layers. It starts from the default size, then
 * reads config.cfg under dataRoot only when window is set. A nonzero request size that
 * IsScreenSizeAllowed accepts comes next, and finally a request fullscreen of 0 or more. It also
 * sets the interface scale for the size chosen.
 */
#include "app/ScreenChoice.h"

#include "core/GameSettings.h"
#include "core/SettingsFile.h"

platform::PresentParameters ChooseScreen(const std::string& dataRoot, const ScreenRequest& request,
                                         bool window, GameSettings& settings)
{
    const GameSettings defaults;
    // Resetting the size first keeps a size already in settings from carrying over when no file or
    // request sets one.
    settings.screenWidth = defaults.screenWidth;
    settings.screenHeight = defaults.screenHeight;
    std::int32_t fullscreen = 0;
    if (window)
        ReadSettingsFile(dataRoot + "/config.cfg", settings, &fullscreen);
    // A request of 0 by 0, or a size not allowed, keeps the file's or default size.
    if (request.width > 0 && request.height > 0 && IsScreenSizeAllowed(request.width, request.height)) {
        settings.screenWidth = request.width;
        settings.screenHeight = request.height;
    }
    settings.interfaceScale = ChooseInterfaceScale(settings.screenWidth, settings.screenHeight);
    // A negative request leaves the file's flag, or 0 (a window) when nothing was read.
    if (request.fullscreen >= 0)
        fullscreen = request.fullscreen;
    platform::PresentParameters screen;
    screen.backBufferWidth = static_cast<std::uint32_t>(settings.screenWidth);
    screen.backBufferHeight = static_cast<std::uint32_t>(settings.screenHeight);
    screen.windowed = fullscreen == 0;
    return screen;
}
