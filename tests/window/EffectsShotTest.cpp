// The sample race's effects in a window, looked at as a player would: a
// rocket's blast brightens the road ahead with fire, and on the night
// circuit the street lamps glow with halos and light the road.
// The checks count pixels over wide parts of the picture, not colours at
// points, so that they hold whatever the camera's distance.
#include <cstdlib>
#include <sstream>
#include <string>

#include "support/WindowedGame.h"

#if RS_HAVE_WINDOW

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Fire: bright, warm, far redder than blue (the sky is bluer, the road's
// paint white).
bool IsFire(const Rgb& c) { return c.r >= 220 && c.g >= 150 && c.r - c.b >= 70; }

// A halo against the night sky.
bool IsBright(const Rgb& c) { return Luminance(c) >= 190; }

int Count(const Frame& frame, const Rect& r, bool (*test)(const Rgb&))
{
    return static_cast<int>(frame.Share(r, test) * r.width * r.height + 0.5);
}

// The sample game in a window, Start clicked on the main menu (frame 30),
// run for a number of frames with the computer driving.
class EffectsShot : public ::testing::Test, protected WindowedGame {
  protected:
    // `before` runs in the game's script state ahead of the click. False
    // (the test skipped) when no window can be had.
    bool Race(const std::string& before, int frames)
    {
        std::ostringstream clicks;
        clicks << "20 move " << kWidth / 2 << " " << kHeight / 2 - 60 << "\n30 press 0\n32 release 0\n";
        return OpenRace(kWidth, kHeight, clicks.str(), before, frames);
    }
};

// Between the display's panels: the scene itself.
const Rect kScene{0, 40, kWidth, kHeight - 130};

} // namespace

// A rocket's blast (the shot kind rockets launch where they land) 14 m
// ahead of the player's car throws fire that shows over the road.
TEST_F(EffectsShot, ARocketsBlastShowsFireAhead)
{
    if (!Race("", 240))
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << WindowError();
    const Frame before = Read("blast_before");
    ASSERT_TRUE(Lua("local x, y, z = GetPlayerPosition()\n"
                    "local dx, dy = GetPlayerDirection()\n"
                    "DirectionalExplosion('rocket_exp', x + dx * 14, y + dy * 14, z + 1, 0, 0, 1)\n"));
    StepFrames(8);
    const Frame during = Read("blast");
    const int fireBefore = Count(before, kScene, IsFire);
    const int fireDuring = Count(during, kScene, IsFire);
    EXPECT_GT(fireDuring, fireBefore + 800)
        << fireBefore << " fire pixels before, " << fireDuring << " after";
    // The fire burns out; its smoke drifts on.
    StepFrames(90);
    EXPECT_LT(Count(Read("blast_after"), kScene, IsFire), fireBefore + 200);
}

// The night circuit: the lamps by the start line shine over the dark sky
// behind them, where nothing else is bright.
TEST_F(EffectsShot, TheNightCircuitsLampsGlowByTheStart)
{
    if (!Race("RequireScript(\"game.lua\").circuit = 2", 60))
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << WindowError();
    const Frame night = Read("night");
    // The sky between the display's top panel and the horizon.
    const Rect sky{0, 100, kWidth, kHeight / 2 + 20 - 100};
    EXPECT_LT(night.Mean(sky).b, 110) << "the sky is no night sky";
    EXPECT_GT(Count(night, sky, IsBright), 15) << "no lamp's halo is seen";
}

// Further on, the lamps have warmed up: their light falls on the road and
// the walls, and with it turned off the scene is darker. Looked at once the
// chasing camera is past the block by the start, which would hide the road.
TEST_F(EffectsShot, TheNightCircuitsLampsLightTheRoad)
{
    if (!Race("RequireScript(\"game.lua\").circuit = 2", 400))
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << WindowError();
    const Frame lit = Read("night_lit");
    ASSERT_TRUE(Lua("SetLightCoeff(0)"));
    StepFrames(1);
    const Frame unlit = Read("night_unlit");
    const Rect ground{0, kHeight / 2, kWidth, kHeight / 2 - 100};
    EXPECT_GT(Luminance(lit.Mean(ground)), Luminance(unlit.Mean(ground)) + 3) << "the lamps light nothing";
}

#endif
