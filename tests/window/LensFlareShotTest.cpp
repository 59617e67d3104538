// The day circuit's sun in a window, as the README's race plays it: on the
// long straight west the sun stands ahead of the car, and its lens flare
// lights the sky round it and strings its rings across the screen; with
// the flare turned off in the options the same frame shows the plain sky.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "ReadBackFrame.h"
#include "WindowFixture.h"
#include "support/ScratchFolder.h"

#include "app/GameHost.h"
#include "core/GameClock.h"
#include "platform/Dialog.h"
#include "platform/gl/GlGraphicsDevice.h"
#include "script/ScriptHost.h"

#if RS_HAVE_WINDOW

namespace {

constexpr int kWidth = 640, kHeight = 480;
// Well into the straight west, with the sun ahead since some seconds: the
// flare fades in over five seconds of the player's time.
constexpr int kSunAheadFrame = 1700;

// The flare's light: the clear sky is far bluer than this at any height.
bool IsFlareLight(const Rgb& c) { return c.r >= 170 && c.g >= 170; }

// The sky between the display's lap clock, under its top panel, and the
// line its messages ("CHECKPOINT ...") are written on.
const Rect kSky{0, 90, kWidth, 100};

std::string ReadRaceInput()
{
    std::ifstream file(RS_SOURCE_DIR "/scripts/sample-race.input");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class LensFlareShot : public ::testing::Test {
  protected:
    // The recorded race up to `frames` in a window; `before` runs in the
    // game's script state ahead of the menu's click. False when no window
    // can be had.
    bool Race(const std::string& before, int frames)
    {
        PreferOffscreenVideo();
        PrepareSampleData(data, kWidth, kHeight, false);
        GameHost::Options options;
        options.frames = frames;
        std::string error;
        EXPECT_TRUE(options.input.Parse(ReadRaceInput(), error)) << error;
        options.dataRoot = data.GetPath();
        options.window = true;
        options.autopilot = true;
        options.realClock = [] { return GetGameClock().frameCount / 60.0; };
        host = std::make_unique<GameHost>(options);
        if (!host->HasWindow())
            return false;
        device = static_cast<platform::GlGraphicsDevice*>(&host->GetDevice());
        if (!before.empty()) {
            EXPECT_TRUE(host->GetScriptHost().RunText(before, "test"));
        }
        EXPECT_EQ(host->Run(), frames);
        EXPECT_TRUE(host->GetRaceWatch().IsWatching()) << "the race did not start from the menu";
        return true;
    }

    int FlarePixels(const char* name)
    {
        Frame frame;
        EXPECT_TRUE(device->ReadFrame(&frame.rgb, &frame.width, &frame.height));
        // RS_EFFECT_SHOTS names a folder to keep the pictures in, to look at.
        if (const char* folder = std::getenv("RS_EFFECT_SHOTS")) {
            std::string error;
            host->SaveScreenshot(std::string(folder) + "/" + name + ".png", &error);
        }
        return static_cast<int>(frame.Share(kSky, IsFlareLight) * kSky.width * kSky.height + 0.5);
    }

    void TearDown() override
    {
        host.reset();
        platform::ClearPostedQuit();
    }

    IgnoreDriverLeaks ignoreLeaks;
    ScratchFolder data;
    std::unique_ptr<GameHost> host;
    platform::GlGraphicsDevice* device = nullptr;
};

} // namespace

TEST_F(LensFlareShot, TheSunAheadFlaresOverTheStraight)
{
    if (!Race("", kSunAheadFrame))
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << host->GetDeviceError();
    // The glow round the sun alone covers some thousands of pixels.
    EXPECT_GT(FlarePixels("flare_on"), 4000);
}

TEST_F(LensFlareShot, TurnedOffInTheOptionsTheSkyStaysClear)
{
    if (!Race("RequireScript(\"game.lua\").lensFlare = false", kSunAheadFrame))
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << host->GetDeviceError();
    EXPECT_LT(FlarePixels("flare_off"), 50);
}

#endif
