// The window's device reset while the sample game plays: a window the
// player resizes, or switches to full screen and back, has its device
// reset before the next frame (every device listener let go of its
// resources and made them again), and the picture drawn after it is the
// one drawn before: the menu's panel, buttons and labels, and a race's
// scene from the dynamic buffers.
#include <memory>
#include <string>

#include <SDL.h>

#include "support/WindowedGame.h"

#include "Render/DeviceListener.h"
#include "app/GameHost.h"
#include "core/GameClock.h"
#include "platform/Dialog.h"
#include "platform/HeadlessInputDevice.h"

#if RS_HAVE_WINDOW

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Counts the lost and reset walks it hears of.
struct ListenerProbe : CPDeviceListener {
    int lost = 0, reset = 0;
    void OnLostDevice() override { ++lost; }
    void OnResetDevice() override { ++reset; }
};

// The main menu's video, beside its panel, which plays on between two
// frames: where the interface file puts it on the 640 x 480 screen.
constexpr Rect kMenuVideo{716 - 192, 170 - 144, 112, 84};

bool Inside(const Rect& r, int x, int y)
{
    return x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
}

// Pixels of two frames, but for those of `moving`, that differ by more
// than a rounding.
double ShareChanged(const Frame& a, const Frame& b, const Rect& moving = kMenuVideo)
{
    if (a.width != b.width || a.height != b.height)
        return 1.0;
    int changed = 0;
    for (int y = 0; y < static_cast<int>(a.height); ++y)
        for (int x = 0; x < static_cast<int>(a.width); ++x)
            changed += !Inside(moving, x, y) && Distance(a.At(x, y), b.At(x, y)) > 6 ? 1 : 0;
    return static_cast<double>(changed) / (a.width * a.height);
}

class DeviceReset : public ::testing::Test, protected WindowedGame {
  protected:
    void SetUp() override
    {
        GameHost::Options options;
        options.frames = 1;
        if (!Open(kWidth, kHeight, options))
            GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << WindowError();
        window = SDL_GL_GetCurrentWindow();
        ASSERT_NE(window, nullptr);
    }

    // The window sized as a player drags it; the frame that sees it asks
    // for the reset, the next one makes it.
    void ResizeWindow(int width, int height)
    {
        SDL_SetWindowSize(window, width, height);
        SDL_PumpEvents();
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        if (w != width || h != height)
            GTEST_SKIP() << "this video driver does not resize its windows";
    }

    SDL_Window* window = nullptr;
};

} // namespace

TEST_F(DeviceReset, AResizedWindowResetsTheDeviceAndKeepsTheMenusPicture)
{
    ASSERT_NO_FATAL_FAILURE(RunFrames(10));
    const Frame before = Read();
    ListenerProbe probe;
    const std::uint32_t resets = device->GetResetCount();

    ASSERT_NO_FATAL_FAILURE(ResizeWindow(800, 500));
    ASSERT_NO_FATAL_FAILURE(RunFrames(3));
    EXPECT_EQ(device->GetResetCount(), resets + 1) << "one reset for one change of size";
    EXPECT_EQ(probe.lost, 1);
    EXPECT_EQ(probe.reset, 1);
    EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 800) << "the reset keeps the size the player gave the window";
    EXPECT_EQ(h, 500);

    const Frame after = Read();
    ASSERT_EQ(after.width, static_cast<std::uint32_t>(kWidth)) << "the game's screen keeps its size";
    EXPECT_LT(ShareChanged(before, after), 0.01) << "the menu is drawn as before the reset";
}

TEST_F(DeviceReset, ARaceDrawsAlikeAfterAResetOfItsBuffers)
{
    ASSERT_NO_FATAL_FAILURE(RunFrames(10));
    platform::HeadlessInputDevice* input = host->GetHeadlessInput();
    ASSERT_NE(input, nullptr);
    // START stands 60 pixels above the middle of the menu.
    input->MoveMouseTo(kWidth / 2.0f, kHeight / 2.0f - 60);
    input->SetButton(0, true);
    input->SetButton(0, false);
    // Half a second on, the chasing camera has settled behind the car.
    ASSERT_NO_FATAL_FAILURE(RunFrames(30));
    ASSERT_NE(host->GetLevel(), nullptr) << "the race did not start";
    const Frame before = Read();
    ListenerProbe probe;
    ASSERT_NO_FATAL_FAILURE(ResizeWindow(kWidth + 100, kHeight + 60));
    ASSERT_NO_FATAL_FAILURE(RunFrames(2));
    EXPECT_EQ(probe.reset, 1);
    const Frame after = Read();
    // The cars and the camera move on; the sky, the display's bars and the
    // rule to win stay as they were, and the road is drawn again.
    const Rect sky{0, 90, kWidth, 130};
    const Rect bars{18, 434, 192, 34}; // damage and nitro
    EXPECT_LT(Distance(before.Mean(sky), after.Mean(sky)), 4);
    EXPECT_GT(after.Share(sky, [&](const Rgb& c) { return c.b > c.r + 60; }), 0.98) << "the sky is drawn";
    EXPECT_LT(Distance(before.Mean(bars), after.Mean(bars)), 8) << "the display's bars are drawn as before";
    const Rect road{420, 330, 220, 90};
    EXPECT_GT(after.Share(road, IsAsphalt), 0.3) << "the road comes back from the dynamic buffers";
    EXPECT_NEAR(after.Share(road, IsAsphalt), before.Share(road, IsAsphalt), 0.2);
}

TEST_F(DeviceReset, FullScreenAndBackEachResetTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(RunFrames(5));
    const Frame before = Read();
    const std::uint32_t resets = device->GetResetCount();
    device->SwitchFullscreen();
    ASSERT_NO_FATAL_FAILURE(RunFrames(3));
    EXPECT_FALSE(device->GetPresentParameters().windowed);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    device->SwitchFullscreen();
    ASSERT_NO_FATAL_FAILURE(RunFrames(3));
    EXPECT_TRUE(device->GetPresentParameters().windowed);
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_GE(device->GetResetCount(), resets + 2);
    EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
    EXPECT_LT(ShareChanged(before, Read()), 0.01);
}

// A recording's window events, played in a window: the window is sized and
// switched as the player would, and the device resets for each.
class RecordedDeviceReset : public ::testing::Test, protected WindowedGame {};

TEST_F(RecordedDeviceReset, ARecordingResizesAndSwitchesTheWindow)
{
    GameHost::Options options;
    options.frames = 1;
    std::string error;
    ASSERT_TRUE(options.input.Parse("5 resize 800 500\n10 fullscreen\n15 fullscreen\n", error)) << error;
    if (!Open(kWidth, kHeight, options))
        GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << WindowError();
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NO_FATAL_FAILURE(RunFrames(5));
    const Frame before = Read();
    const std::uint32_t resets = device->GetResetCount();

    ASSERT_NO_FATAL_FAILURE(RunFrames(3));
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w != 800 || h != 500)
        GTEST_SKIP() << "this video driver does not resize its windows";
    EXPECT_EQ(device->GetResetCount(), resets + 1);

    ASSERT_NO_FATAL_FAILURE(RunFrames(4));
    EXPECT_FALSE(device->GetPresentParameters().windowed) << "full screen from frame 10";
    ASSERT_NO_FATAL_FAILURE(RunFrames(6));
    EXPECT_TRUE(device->GetPresentParameters().windowed) << "and back at frame 15";
    EXPECT_GE(device->GetResetCount(), resets + 3);
    EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
    EXPECT_LT(ShareChanged(before, Read()), 0.01) << "the menu is drawn as before";
}

#endif
