/*
 * Turns SDL window events into the state of a HeadlessInputDevice. PumpEvents drains the queue
 * through HandleEvent, which routes keys by the game's scan codes, buttons by the game's index and
 * positions through the letterbox into back-buffer pixels. Alt and Return only set a flag that
 * TakeFullscreenSwitch reads and clears. While played back, only quitting and that switch are
 * handled, so the recording alone writes the state.
 */
#include "platform/gl/SdlInputDevice.h"

#include <SDL.h>

#include "platform/gl/Letterbox.h"
#include "platform/gl/SdlScanCodes.h"

namespace platform {

namespace {

// SDL counts buttons from 1: left, middle, right; the game 0 left, 1 right,
// 2 middle.
int ButtonIndex(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        // Other buttons keep SDL's number less one, so SDL's 4 becomes 3.
        return button - 1;
    }
}

} // namespace

SdlInputDevice::SdlInputDevice(std::uint32_t width, std::uint32_t height) : m_width(width), m_height(height)
{
}

bool SdlInputDevice::TakeFullscreenSwitch()
{
    const bool asked = m_fullscreenSwitch;
    m_fullscreenSwitch = false;
    return asked;
}

bool SdlInputDevice::PumpEvents()
{
    bool running = true;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        running = HandleEvent(event) && running;
    return running;
}

bool SdlInputDevice::HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0) {
            // Only a fresh press sets the flag; releases and key repeats leave it as it is, and it
            // stays set until taken.
            m_fullscreenSwitch = m_fullscreenSwitch || (event.type == SDL_KEYDOWN && !event.key.repeat);
            return true;
        }
        if (m_playedBack)
            return true;
        // Keys with no game scan code (0) are dropped.
        if (const int code = ScanCodeFromSdl(event.key.keysym.scancode))
            m_state.SetKey(code, event.type == SDL_KEYDOWN);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (m_playedBack)
            return true;
        MoveMouse(event.button.windowID, event.button.x, event.button.y);
        m_state.SetButton(ButtonIndex(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        return true;
    case SDL_MOUSEMOTION:
        if (m_playedBack)
            return true;
        MoveMouse(event.motion.windowID, event.motion.x, event.motion.y);
        return true;
    case SDL_WINDOWEVENT:
        // Releases made while another window has the focus never arrive.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !m_playedBack)
            m_state.ReleaseAll();
        return true;
    default:
        return true;
    }
}

void SdlInputDevice::MoveMouse(std::uint32_t windowId, int x, int y)
{
    float px = static_cast<float>(x), py = static_cast<float>(y);
    // With no window found, or a zero size, the raw window position passes on unscaled.
    int width = 0, height = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId))
        SDL_GetWindowSize(window, &width, &height);
    // The picture fills the window, or the display with bars, as the
    // device presents it.
    if (width > 0 && height > 0)
        Letterbox::Fit(m_width, m_height, width, height)
            .ToPicture(m_width, m_height, static_cast<float>(x), static_cast<float>(y), &px, &py);
    m_state.MoveMouseTo(px, py);
}

} // namespace platform
