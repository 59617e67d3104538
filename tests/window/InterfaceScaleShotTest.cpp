// The menus and the heads-up display grow with the window: at 1280 x 720
// and 1920 x 1080 the main menu's panel and its text, and the display's
// health bar, weapon and ammunition, take the share of the screen they take
// at 640 x 480, so a player at a large screen reads them as easily.
#include <memory>
#include <string>

#include "support/WindowedGame.h"
#include "support/SourcePaths.h"

#include "app/GameHost.h"
#include "core/GameClock.h"
#include "core/GameSettings.h"
#include "platform/Dialog.h"
#include "platform/PngWriter.h"

#if RS_HAVE_WINDOW

namespace {

struct Size {
    int width, height;
};

std::string SizeName(const ::testing::TestParamInfo<Size>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// Text of the sample's font: near white.
bool IsText(const Rgb& c) { return Luminance(c) >= 170 && Spread(c) <= 50; }

// The health bar's red, the ammunition's yellow.
bool IsRed(const Rgb& c) { return c.r >= 150 && c.g <= 90 && c.b <= 90; }
bool IsYellow(const Rgb& c) { return c.r >= 170 && c.g >= 130 && c.b <= 90; }

// The rows of the rectangle that hold text pixels, from the first to the
// last: the height a line of text is drawn at.
int TextHeight(const Frame& frame, const Rect& r)
{
    int first = -1, last = -1;
    for (int y = r.top; y < r.top + r.height; ++y)
        if (frame.Share({r.left, y, r.width, 1}, IsText) > 0.0) {
            first = first < 0 ? y : first;
            last = y;
        }
    return first < 0 ? 0 : last - first + 1;
}

class InterfaceScaleShot : public ::testing::TestWithParam<Size>, protected WindowedGame {
  protected:
    void SetUp() override
    {
        size = GetParam();
        GameHost::Options options;
        options.frames = 1;
        options.autopilot = true;
        std::string error;
        ASSERT_TRUE(options.input.Load(std::string(RS_SOURCE_DIR) + "/scripts/sample-race.input", error))
            << error;
        if (!Open(size.width, size.height, options))
            GTEST_SKIP() << "no OpenGL 3.3 window can be had here: " << WindowError();
        scale = GetGameSettings().interfaceScale;
    }

    // The frame, kept as NAME-WIDTHxHEIGHT.png in the working folder.
    Frame Read(const std::string& name)
    {
        const Frame frame = WindowedGame::Read();
        std::string error;
        EXPECT_TRUE(platform::WritePngRgb(name + "-" + std::to_string(size.width) + "x" +
                                              std::to_string(size.height) + ".png",
                                          frame.rgb.data(), frame.width, frame.height, &error))
            << error;
        return frame;
    }
    // A rectangle of the 1024 x 768 layout on the window: centred or held
    // to the left and the bottom, as the screen files anchor it.
    Rect Centred(float x, float y, float w, float h) const
    {
        const GameSettings& s = GetGameSettings();
        return Scaled(x - 512.0f + InterfaceWidth(s) * 0.5f, y - 384.0f + InterfaceHeight(s) * 0.5f, w, h);
    }
    Rect LeftUp(float x, float y, float w, float h) const { return Scaled(x, y, w, h); }
    Rect LeftDown(float x, float y, float w, float h) const
    {
        return Scaled(x, y - 768.0f + InterfaceHeight(GetGameSettings()), w, h);
    }
    Rect Scaled(float x, float y, float w, float h) const
    {
        return {static_cast<int>(x * scale + 0.5f), static_cast<int>(y * scale + 0.5f),
                static_cast<int>(w * scale), static_cast<int>(h * scale)};
    }

    Size size{};
    float scale = 1.0f;
};

} // namespace

// The main menu's panel holds the share of the window's height it holds at
// 640 x 480, and its title's letters grow with it (12 pixels there).
TEST_P(InterfaceScaleShot, TheMenuPanelAndItsTextGrowWithTheWindow)
{
    EXPECT_FLOAT_EQ(scale, std::min(size.width / 640.0f, size.height / 480.0f));
    ASSERT_NO_FATAL_FAILURE(RunFrames(15));
    const Frame frame = Read("menu-scaled");

    const Rect panel = Centred(312, 164, 400, 460);
    const auto black = [](const Rgb& c) { return Luminance(c) <= 8; };
    EXPECT_LT(frame.Share({panel.left + 4, panel.top + 4, panel.width - 8, 8}, black), 0.1)
        << "the panel's top is not where its scale puts it";
    EXPECT_LT(frame.Share({panel.left + 4, panel.top + panel.height - 12, panel.width - 8, 8}, black), 0.1)
        << "the panel's bottom is not where its scale puts it";
    EXPECT_GT(frame.Share({panel.left - 12, panel.top, 8, panel.height}, black), 0.98)
        << "left of the panel is not black";
    EXPECT_GE(panel.height, size.height * 460 / 480 - 2);

    // The title "Road Sprint" on the panel, in the big font: half as tall
    // again as the menu's other texts.
    const int title = TextHeight(frame, Centred(400, 192, 300, 32));
    EXPECT_GE(title, static_cast<int>(16 * scale)) << "the title's text does not grow with the window";
    EXPECT_LE(title, static_cast<int>(26 * scale));
}

// A second into the race the display shows, at the window's scale, the
// lap's text in its top panel, the health bar, the weapon in hand and its
// rounds, each as large as the window is beyond 640 x 480.
TEST_P(InterfaceScaleShot, TheHeadsUpDisplayGrowsWithTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(RunFrames(100));
    ASSERT_TRUE(host->GetRaceWatch().IsWatching()) << "the recorded click did not start the race";
    const Frame frame = Read("hud-scaled");

    const int lap = TextHeight(frame, LeftUp(196, 4, 120, 32));
    EXPECT_GE(lap, static_cast<int>(11 * scale)) << "the lap's text does not grow with the window";

    // The health bar: red over its whole height, which is 16 at 640 x 480.
    const Rect bar = LeftDown(16, 720, 200, 16);
    EXPECT_GT(frame.Share({bar.left + 2, bar.top + 2, bar.width / 2, bar.height - 4}, IsRed), 0.9)
        << "no health bar where its scale puts it";
    const Rect barColumn{bar.left + 8, bar.top - 4 * static_cast<int>(scale), 1,
                         bar.height + 8 * static_cast<int>(scale)};
    const int redRows = static_cast<int>(frame.Share(barColumn, IsRed) * barColumn.height + 0.5);
    EXPECT_NEAR(redRows, 16 * scale, 3) << "the health bar is not as tall as its scale makes it";

    // The weapon in hand, its name in letters of the font's size.
    const int weapon = TextHeight(frame, LeftDown(240, 676, 128, 16));
    EXPECT_GE(weapon, static_cast<int>(10 * scale)) << "the weapon's name does not grow with the window";

    // Its rounds: the first bullet yellow, 8 by 16 at 640 x 480.
    const Rect bullet = LeftDown(240, 742, 8, 16);
    EXPECT_GT(frame.Share({bullet.left + 1, bullet.top + 1, bullet.width - 2, bullet.height - 2}, IsYellow),
              0.8)
        << "no rounds where their scale puts them";
}

INSTANTIATE_TEST_SUITE_P(Sizes, InterfaceScaleShot, ::testing::Values(Size{1280, 720}, Size{1920, 1080}),
                         SizeName);

#endif
