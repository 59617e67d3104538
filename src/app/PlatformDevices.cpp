/*
 * Builds the devices the game runs on and routes later requests to whichever concrete device is
 * present. There are two kinds: headless devices that record calls, or an SDL window drawn through
 * OpenGL with SDL input. Each factory fills the owning interface pointers and keeps non-owning
 * pointers to the concrete devices, so the helpers can reach device-specific methods without
 * casting. Each helper tests those pointers and skips the absent kind. Window code is compiled
 * only when RS_HAVE_WINDOW is set.
 */
#include "app/PlatformDevices.h"

#include "core/GameSettings.h"
#include "core/SettingsFile.h"
#include "platform/HeadlessGraphicsDevice.h"
#include "platform/HeadlessInputDevice.h"
#include "platform/HeadlessSoundDevice.h"
#include "platform/OpenALSoundDevice.h"
#if RS_HAVE_WINDOW
#include "platform/gl/GlGraphicsDevice.h"
#include "platform/gl/SdlInputDevice.h"
#include "platform/gl/SdlWindow.h"
#endif

// Defined here, not in the header, so the unique_ptr members are destroyed where the
// forward-declared device types are complete.
PlatformDevices::PlatformDevices() = default;
PlatformDevices::~PlatformDevices() = default;
PlatformDevices::PlatformDevices(PlatformDevices&&) noexcept = default;
PlatformDevices& PlatformDevices::operator=(PlatformDevices&&) noexcept = default;

PlatformDevices MakeHeadlessDevices(const platform::PresentParameters& screen)
{
    PlatformDevices devices;
    auto graphics = std::make_unique<platform::HeadlessGraphicsDevice>(screen);
    // The raw pointer must be taken before the move, which empties the local unique_ptr.
    devices.headlessGraphics = graphics.get();
    devices.graphics = std::move(graphics);
    auto sound = std::make_unique<platform::HeadlessSoundDevice>();
    devices.headlessSound = sound.get();
    devices.sound = std::move(sound);
    auto input = std::make_unique<platform::HeadlessInputDevice>();
    devices.headlessInput = input.get();
    devices.input = std::move(input);
    return devices;
}

bool UseHeardSound(PlatformDevices& devices, std::string* why)
{
    // On failure nothing in devices changes, so the headless sound stays in place.
    std::unique_ptr<platform::OpenALSoundDevice> heard = platform::OpenALSoundDevice::Open(why);
    if (!heard)
        return false;
    // The move on the next line destroys the headless sound device, so its raw pointer must not
    // survive it.
    devices.headlessSound = nullptr;
    devices.sound = std::move(heard);
    return true;
}

PlatformDevices MakeWindowDevices(const platform::PresentParameters& screen, std::string* error)
{
    PlatformDevices devices;
#if RS_HAVE_WINDOW
    auto window = platform::SdlWindow::Open("RoadSprint", screen.backBufferWidth, screen.backBufferHeight,
                                            screen.windowed, error);
    // Returning here leaves graphics null, the sign of failure callers test, with *error already
    // filled by Open.
    if (!window)
        return devices;
    window->SetVerticalSync(screen.waitForVerticalSync);
    // The window's ownership passes into the graphics device.
    auto graphics = platform::GlGraphicsDevice::Create(std::move(window), screen, error);
    if (!graphics)
        return devices;
    devices.windowGraphics = graphics.get();
    devices.graphics = std::move(graphics);
    auto sound = std::make_unique<platform::HeadlessSoundDevice>();
    devices.headlessSound = sound.get();
    devices.sound = std::move(sound);
    auto input = std::make_unique<platform::SdlInputDevice>(screen.backBufferWidth, screen.backBufferHeight);
    devices.windowInput = input.get();
    // Points into the SDL device's own state, so a recording or test writes the same state window
    // events write; it stays valid only while input owns that device.
    devices.headlessInput = &input->GetState();
    devices.input = std::move(input);
#else
    (void)screen;
    *error = "this build has no window device (SDL2 and libepoxy were missing)";
#endif
    return devices;
}

bool PumpWindowEvents(PlatformDevices& devices)
{
#if RS_HAVE_WINDOW
    // Headless devices have no events to take, so they always count as open.
    if (!devices.windowInput)
        return true;
    const bool open = devices.windowInput->PumpEvents();
    // The renderer resets the device for the other mode before its next frame.
    if (devices.windowInput->TakeFullscreenSwitch() && devices.windowGraphics)
        devices.windowGraphics->SwitchFullscreen();
    return open;
#else
    (void)devices;
#endif
    return true;
}

void LetRecordingDrive(PlatformDevices& devices)
{
#if RS_HAVE_WINDOW
    if (devices.windowInput)
        devices.windowInput->SetPlayedBack(true);
#else
    (void)devices;
#endif
}

void ResizeWindow(PlatformDevices& devices, std::uint32_t width, std::uint32_t height)
{
    // Each factory sets at most one of the two graphics pointers, so at most one branch runs.
    if (devices.headlessGraphics)
        devices.headlessGraphics->ResizeWindow(width, height);
#if RS_HAVE_WINDOW
    if (devices.windowGraphics)
        devices.windowGraphics->ResizeWindow(width, height);
#endif
}

void SwitchFullscreen(PlatformDevices& devices)
{
    if (devices.headlessGraphics)
        devices.headlessGraphics->SwitchFullscreen();
#if RS_HAVE_WINDOW
    if (devices.windowGraphics)
        devices.windowGraphics->SwitchFullscreen();
#endif
}

std::uint64_t CountDraws(const PlatformDevices& devices)
{
    // Headless is tried first; with neither pointer set, as after a failed MakeWindowDevices, the
    // count is 0.
    if (devices.headlessGraphics)
        return devices.headlessGraphics->GetDrawCount();
#if RS_HAVE_WINDOW
    if (devices.windowGraphics)
        return devices.windowGraphics->GetDrawCount();
#endif
    return 0;
}

bool SaveWindowScreenshot(const PlatformDevices& devices, const std::string& path, std::string* error)
{
#if RS_HAVE_WINDOW
    if (devices.windowGraphics)
        return devices.windowGraphics->SaveScreenshot(path, error);
#else
    (void)devices;
    (void)path;
#endif
    *error = "screenshots need the window device";
    // Reached whenever no window graphics device exists, headless or on a build without windows.
    return false;
}

bool SettingsAskFullscreen(const std::string& path)
{
    // Only the fullscreen flag is wanted; the other settings read are discarded. If the file sets
    // nothing, the 0 above stands and means a window.
    GameSettings others;
    std::int32_t fullscreen = 0;
    ReadSettingsFile(path, others, &fullscreen);
    return fullscreen != 0;
}
