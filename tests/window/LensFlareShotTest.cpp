// The day circuit's sun in a window, as the README's race plays it: on the
// long straight west the sun stands ahead of the car, and its lens flare
// lights the sky round it and strings its rings across the screen; with
// the flare turned off in the options the same frame shows the plain sky.
#include <string>

#include "support/WindowedGame.h"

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

// The recorded race in a window up to a frame; `before` runs in the
// game's script state ahead of the menu's click.
class LensFlareShot : public ::testing::Test, protected WindowedGame {
  protected:
    bool Race(const std::string& before, int frames)
    {
        return OpenRace(kWidth, kHeight, ReadSampleInput("sample-race.input"), before, frames);
    }

    int FlarePixels(const char* name)
    {
        const Frame frame = Read(name);
        return static_cast<int>(frame.Share(kSky, IsFlareLight) * kSky.width * kSky.height + 0.5);
    }
};

} // namespace

TEST_F(LensFlareShot, TheSunAheadFlaresOverTheStraight)
{
    if (!Race("", kSunAheadFrame))
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << WindowError();
    // The glow round the sun alone covers some thousands of pixels.
    EXPECT_GT(FlarePixels("flare_on"), 4000);
}

TEST_F(LensFlareShot, TurnedOffInTheOptionsTheSkyStaysClear)
{
    if (!Race("RequireScript(\"game.lua\").lensFlare = false", kSunAheadFrame))
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << WindowError();
    EXPECT_LT(FlarePixels("flare_off"), 50);
}

#endif
