// The sample race's effects in a window, looked at as a player would: a
// rocket's blast brightens the road ahead with fire, and on the night
// circuit the street lamps glow with halos and light the road.
// The checks count pixels over wide parts of the picture, not colours at
// points, so that they hold whatever the camera's distance.
#include <cstdlib>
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

// Fire: bright, warm, far redder than blue (the sky is bluer, the road's
// paint white).
bool IsFire(const Rgb& c) { return c.r >= 220 && c.g >= 150 && c.r - c.b >= 70; }

// A halo against the night sky.
bool IsBright(const Rgb& c) { return Luminance(c) >= 190; }

int Count(const Frame& frame, const Rect& r, bool (*test)(const Rgb&))
{
    return static_cast<int>(frame.Share(r, test) * r.width * r.height + 0.5);
}

class EffectsShot : public ::testing::Test {
  protected:
    // The sample game in a window, Start clicked on the main menu (frame
    // 30), run for `frames` frames with the computer driving; `before` runs
    // in the game's script state ahead of the click. False (the test
    // skipped) when no window can be had.
    bool Race(const std::string& before, int frames)
    {
        PreferOffscreenVideo();
        PrepareSampleData(data, kWidth, kHeight, false);
        GameHost::Options options;
        options.frames = frames;
        std::ostringstream clicks;
        clicks << "20 move " << kWidth / 2 << " " << kHeight / 2 - 60 << "\n30 press 0\n32 release 0\n";
        std::string error;
        EXPECT_TRUE(options.input.Parse(clicks.str(), error)) << error;
        options.dataRoot = data.GetPath();
        options.window = true;
        options.autopilot = true;
        options.realClock = [] { return GetGameClock().frameCount / 60.0; };
        host = std::make_unique<GameHost>(options);
        if (!host->HasWindow())
            return false;
        device = static_cast<platform::GlGraphicsDevice*>(&host->GetDevice());
        if (!before.empty()) {
            EXPECT_TRUE(Lua(before));
        }
        EXPECT_EQ(host->Run(), frames);
        EXPECT_TRUE(host->GetRaceWatch().IsWatching()) << "the race did not start from the menu";
        return true;
    }

    bool Lua(const std::string& text) { return host->GetScriptHost().RunText(text, "test"); }

    // Further frames, the car left to roll.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            host->RunFrame();
    }

    Frame Read(const char* name)
    {
        Frame frame;
        EXPECT_TRUE(device->ReadFrame(&frame.rgb, &frame.width, &frame.height));
        // RS_EFFECT_SHOTS names a folder to keep the pictures in, to look at.
        if (const char* folder = std::getenv("RS_EFFECT_SHOTS")) {
            std::string error;
            host->SaveScreenshot(std::string(folder) + "/" + name + ".png", &error);
        }
        return frame;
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

// Between the display's panels: the scene itself.
const Rect kScene{0, 40, kWidth, kHeight - 130};

} // namespace

// A rocket's blast (the shot kind rockets launch where they land) 14 m
// ahead of the player's car throws fire that shows over the road.
TEST_F(EffectsShot, ARocketsBlastShowsFireAhead)
{
    if (!Race("", 240))
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << host->GetDeviceError();
    const Frame before = Read("blast_before");
    ASSERT_TRUE(Lua("local x, y, z = GetPlayerPosition()\n"
                    "local dx, dy = GetPlayerDirection()\n"
                    "DirectionalExplosion('rocket_exp', x + dx * 14, y + dy * 14, z + 1, 0, 0, 1)\n"));
    Frames(8);
    const Frame during = Read("blast");
    const int fireBefore = Count(before, kScene, IsFire);
    const int fireDuring = Count(during, kScene, IsFire);
    EXPECT_GT(fireDuring, fireBefore + 800)
        << fireBefore << " fire pixels before, " << fireDuring << " after";
    // The fire burns out; its smoke drifts on.
    Frames(90);
    EXPECT_LT(Count(Read("blast_after"), kScene, IsFire), fireBefore + 200);
}

// The night circuit: the lamps by the start line shine over the dark sky
// behind them, where nothing else is bright.
TEST_F(EffectsShot, TheNightCircuitsLampsGlowByTheStart)
{
    if (!Race("RequireScript(\"game.lua\").circuit = 2", 60))
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << host->GetDeviceError();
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
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << host->GetDeviceError();
    const Frame lit = Read("night_lit");
    ASSERT_TRUE(Lua("SetLightCoeff(0)"));
    Frames(1);
    const Frame unlit = Read("night_unlit");
    const Rect ground{0, kHeight / 2, kWidth, kHeight / 2 - 100};
    EXPECT_GT(Luminance(lit.Mean(ground)), Luminance(unlit.Mean(ground)) + 3) << "the lamps light nothing";
}

#endif
