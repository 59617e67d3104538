// Recorded input plays alike at every screen size: its positions are on a
// 640 x 480 screen, or on the size its "screen" line states, and keep their
// distance from the middle, scaled as the interface is.
#include <string>

#include <gtest/gtest.h>

#include "app/InputScript.h"
#include "core/GameSettings.h"

namespace {

// Puts the screen size and its interface scale in the settings for the
// test and back afterwards.
class ScreenSize {
  public:
    ScreenSize(int width, int height) : m_saved(GetGameSettings())
    {
        GameSettings& settings = GetGameSettings();
        settings.screenWidth = width;
        settings.screenHeight = height;
        settings.interfaceScale = ChooseInterfaceScale(width, height);
    }
    ~ScreenSize() { GetGameSettings() = m_saved; }

  private:
    GameSettings m_saved;
};

} // namespace

TEST(InputScriptScreen, PositionsKeepTheirPlaceFromTheMiddleAtTheInterfacesScale)
{
    const struct {
        const char* header;
        int width, height;
        float x, y;             // in the file
        float expectX, expectY; // on the screen
    } cases[] = {
        {"", 640, 480, 320, 180, 320, 180},                   // the size the files are made on
        {"", 1280, 720, 320, 180, 640, 270},                  // scale 1.5, middle kept
        {"", 1920, 1080, 320, 180, 960, 405},                 // scale 2.25
        {"", 1280, 1024, 320, 180, 640, 392},                 // scale 2: 640 x 512 interface
        {"screen 1024 768\n", 640, 480, 512, 324, 320, 180},  // the file states a larger screen
        {"screen 1024 768\n", 1280, 720, 512, 324, 640, 270}, // and plays at any size
    };
    for (const auto& c : cases) {
        ScreenSize size(c.width, c.height);
        InputScript script;
        std::string error;
        const std::string text =
            std::string(c.header) + "5 move " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n";
        ASSERT_TRUE(script.Parse(text, error)) << error;
        float x = script.GetEvents().at(0).x, y = script.GetEvents().at(0).y;
        script.ToScreen(x, y);
        EXPECT_NEAR(x, c.expectX, 0.01f) << c.header << c.width << "x" << c.height;
        EXPECT_NEAR(y, c.expectY, 0.01f) << c.header << c.width << "x" << c.height;
    }
}

TEST(InputScriptScreen, AScreenLineWithoutASizeIsRefusedWithItsLine)
{
    for (const char* text : {"screen\n", "screen 640\n", "screen 0 480\n", "screen 640 480 9\n"}) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(std::string("# a comment\n") + text, error)) << text;
        EXPECT_NE(error.find("line 2: screen needs a width and a height"), std::string::npos) << error;
    }
}
