// The window's keyboard and mouse: SDL's keys become the game's scan codes.
#include <gtest/gtest.h>

#if RS_HAVE_WINDOW
#include <SDL.h>

#include "platform/gl/SdlInputDevice.h"
#include "platform/gl/SdlScanCodes.h"

using namespace platform;

TEST(SdlScanCodes, KeysMapToTheCodesTheKeyNamesUse)
{
    const struct {
        SDL_Scancode key;
        int code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_0, 0x0B},     {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_A, 0x1E},     {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_M, 0x32},      {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_KP_0, 0x52},   {SDL_SCANCODE_F12, 0x58},   {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_RCTRL, 0x9D},  {SDL_SCANCODE_RALT, 0xB8},  {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_LEFT, 0xCB},   {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_UNKNOWN, 0},  {SDL_SCANCODE_AUDIOPLAY, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanCodeFromSdl(c.key), c.code) << SDL_GetScancodeName(c.key);
    EXPECT_EQ(ScanCodeFromSdl(-1), 0);
    EXPECT_EQ(ScanCodeFromSdl(SDL_NUM_SCANCODES), 0);
}

namespace {

SDL_Event Key(Uint32 type, SDL_Scancode key)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = key;
    return event;
}

SDL_Event Button(Uint32 type, Uint8 button, int x, int y)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event Motion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event Window(Uint8 what)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

SDL_Event Quit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

} // namespace

TEST(SdlInputDevice, EventsBecomeKeysButtonsAndMouse)
{
    SdlInputDevice input(640, 480);
    EXPECT_TRUE(input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_UP)));
    EXPECT_TRUE(input.IsKeyDown(0xC8));
    input.HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_UP));
    EXPECT_FALSE(input.IsKeyDown(0xC8));

    // SDL's right button is the game's button 1, its middle one 2.
    input.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 120, 45));
    EXPECT_TRUE(input.IsButtonDown(1));
    EXPECT_FALSE(input.IsButtonDown(2));
    EXPECT_EQ(input.GetMouseX(), 120.0f);
    EXPECT_EQ(input.GetMouseY(), 45.0f);
    input.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 120, 45));
    EXPECT_TRUE(input.IsButtonDown(2));

    // Keys and buttons held when the window loses the focus are let go.
    input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
    input.HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(input.IsKeyDown(0x39));
    EXPECT_FALSE(input.IsButtonDown(1));

    EXPECT_FALSE(input.HandleEvent(Quit()));
}

// A recording drives the game alone: what the desktop sends the window
// (the pointer crossing it, keys typed at it, another window taking the
// focus) leaves the recorded keys and mouse as they were.
TEST(SdlInputDevice, WhileARecordingPlaysTheDesktopsEventsChangeNothing)
{
    SdlInputDevice input(640, 480);
    input.SetPlayedBack(true);
    input.GetState().MoveMouseTo(320, 180);
    input.GetState().SetKey(0x2D, true);

    EXPECT_TRUE(input.HandleEvent(Motion(10, 400)));
    input.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5));
    input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_UP));
    input.HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));

    EXPECT_EQ(input.GetMouseX(), 320.0f);
    EXPECT_EQ(input.GetMouseY(), 180.0f);
    EXPECT_FALSE(input.IsButtonDown(0));
    EXPECT_FALSE(input.IsKeyDown(0xC8));
    EXPECT_TRUE(input.IsKeyDown(0x2D)) << "the recorded key was let go";

    // The viewer can still switch to full screen and close the window.
    SDL_Event altReturn = Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    altReturn.key.keysym.sym = SDLK_RETURN;
    altReturn.key.keysym.mod = KMOD_LALT;
    input.HandleEvent(altReturn);
    EXPECT_TRUE(input.TakeFullscreenSwitch());
    EXPECT_FALSE(input.HandleEvent(Quit()));
}

#else
TEST(SdlInputDevice, NeedsTheWindowBuild) { GTEST_SKIP() << "this build has no window device"; }
#endif
