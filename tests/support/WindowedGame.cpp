/*
 * Supports tests that run the sample game in a real window. It suspends leak checks around driver
 * allocations, prefers offscreen video, and provides WindowedGame, which opens the host on copied
 * sample data with a frame-based clock, runs or steps frames, and reads presented frames back.
 */
#include "support/WindowedGame.h"
#include "support/SourcePaths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/GameClock.h"
#include "platform/Dialog.h"
#include "script/ScriptHost.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// Leak checks apply only under AddressSanitizer; elsewhere the guard does nothing.
#define RS_LEAK_CHECKS 1
#endif

IgnoreDriverLeaks::IgnoreDriverLeaks()
{
#if RS_LEAK_CHECKS
    __lsan_disable();
#endif
}

IgnoreDriverLeaks::~IgnoreDriverLeaks()
{
#if RS_LEAK_CHECKS
    __lsan_enable();
#endif
}

// The final 0 keeps any SDL_VIDEODRIVER that is already set.
void PreferOffscreenVideo() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

#if RS_HAVE_WINDOW

WindowedGame::WindowedGame() : m_ignoreLeaks(std::make_unique<IgnoreDriverLeaks>()) {}

WindowedGame::~WindowedGame()
{
    // The order matters: the host goes while leak checks are still off, and the guard is destroyed
    // last.
    platform::ClearPostedQuit();
    host.reset();
    m_ignoreLeaks.reset();
}

bool WindowedGame::Open(int width, int height, GameHost::Options options)
{
    PreferOffscreenVideo();
    PrepareSampleData(data, width, height, false);
    options.dataRoot = data.GetPath();
    options.window = true;
    // Game time follows the frame counter at 60 a second, so 120 frames read as 2 seconds whatever
    // the wall clock says.
    options.realClock = [] { return GetGameClock().frameCount / 60.0; };
    host = std::make_unique<GameHost>(options);
    if (!host->HasWindow())
        return false;
    device = static_cast<platform::GlGraphicsDevice*>(&host->GetDevice());
    return true;
}

bool WindowedGame::OpenRace(int width, int height, const std::string& inputText, const std::string& before,
                            int frames)
{
    GameHost::Options options;
    options.frames = frames;
    options.autopilot = true;
    std::string error;
    // A parse failure is reported, but the race still opens.
    EXPECT_TRUE(options.input.Parse(inputText, error)) << error;
    if (!Open(width, height, options))
        return false;
    if (!before.empty()) {
        EXPECT_TRUE(Lua(before)) << before;
    }
    EXPECT_EQ(host->Run(), frames);
    EXPECT_TRUE(host->GetRaceWatch().IsWatching()) << "the race did not start from the menu";
    return true;
}

std::string WindowedGame::WindowError() const { return host ? host->GetDeviceError() : "no host"; }

bool WindowedGame::Lua(const std::string& text) { return host->GetScriptHost().RunText(text, "test"); }

void WindowedGame::RunFrames(int count)
{
    // An ASSERT in a void helper returns only from this helper, so the calling test keeps running
    // after a failure.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(host->Run(), 1);
}

void WindowedGame::StepFrames(int count)
{
    for (int i = 0; i < count; ++i)
        host->RunFrame();
}

Frame WindowedGame::Read(const std::string& name)
{
    Frame frame;
    EXPECT_TRUE(device->ReadFrame(&frame.rgb, &frame.width, &frame.height));
    const char* folder = std::getenv("RS_EFFECT_SHOTS");
    if (folder && !name.empty()) {
        std::string error;
        EXPECT_TRUE(host->SaveScreenshot(std::string(folder) + "/" + name + ".png", &error)) << error;
    }
    return frame;
}

std::string ReadSampleInput(const std::string& name)
{
    std::ifstream file(std::string(RS_SOURCE_DIR) + "/scripts/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

#endif
