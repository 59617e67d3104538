// The sample game in a window, for the tests that look at what it draws:
// a copy of the sample data with the screen size in its config.cfg (as the
// launcher writes it), the game host over it in a window whose frames go
// by 1/60 s of the game's clock, and the frames it presented read back.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/ReadBackFrame.h"
#include "support/ScratchFolder.h"

#include "app/GameHost.h"

#if RS_HAVE_WINDOW
#include "platform/gl/GlGraphicsDevice.h"
#endif

// Mesa's software renderer keeps a few small blocks for the life of the
// process from code it compiles at run time, where no stack can be read;
// the leak checker is told to overlook what is allocated while one of these
// lives.
struct IgnoreDriverLeaks {
    IgnoreDriverLeaks();
    ~IgnoreDriverLeaks();
};

// Chooses SDL's offscreen driver unless SDL_VIDEODRIVER names another, so
// the tests run alike on a machine without X and on a desktop: a window
// there would open on the player's screen, take full screen at the
// display's own size, and meet the pointer and the focus of the desktop.
void PreferOffscreenVideo();

#if RS_HAVE_WINDOW

// A test fixture's base (or a member): `host` and `device` are there once
// Open said true. On the way out the posted quit is forgotten and the host
// goes before the driver's blocks are looked at again.
class WindowedGame {
  public:
    WindowedGame();
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // Opens the game on a fresh copy of the sample data at that size; the
    // options' data folder, window and clock are set here. False when no
    // window can be had (WindowError says why): the test skips.
    bool Open(int width, int height, GameHost::Options options);
    // The recorded input `inputText` played with the computer driving:
    // `before` runs in the game's script state ahead of the first frame,
    // then `frames` frames, by which the race must have begun from the menu.
    bool OpenRace(int width, int height, const std::string& inputText, const std::string& before, int frames);
    std::string WindowError() const;

    bool Lua(const std::string& text);
    // Frames run one at a time, each a Run that must run just it (a host
    // opened with a frame limit of 1).
    void RunFrames(int count);
    // Frames run past the Run's frame limit, the game left to go on.
    void StepFrames(int count);
    // The last presented frame; kept as NAME.png in the folder the
    // environment's RS_EFFECT_SHOTS names, when it names one, for a person
    // to look at.
    Frame Read(const std::string& name = "");

    ScratchFolder data;
    std::unique_ptr<GameHost> host;
    platform::GlGraphicsDevice* device = nullptr;

  private:
    std::unique_ptr<IgnoreDriverLeaks> m_ignoreLeaks;
};

// The text of a recorded input of the sample, such as "sample-race.input"
// or "play/arsenal.input".
std::string ReadSampleInput(const std::string& name);

#endif
