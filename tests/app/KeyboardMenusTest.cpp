// The sample game's menus played on the keyboard alone, through the real
// host: the arrows choose a button and show it chosen, Return and Space
// press it, the letters write a new profile's name on the profiles
// screen, and Escape goes back a screen.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "support/SampleHost.h"

#include "app/GameHost.h"
#include "interface/Button.h"
#include "interface/Interface.h"
#include "platform/HeadlessInputDevice.h"

namespace fs = std::filesystem;

namespace {

// Keyboard scan codes.
constexpr int kUp = 0xC8;
constexpr int kDown = 0xD0;
constexpr int kLeft = 0xCB;
constexpr int kRight = 0xCD;
constexpr int kReturn = 0x1C;
constexpr int kSpace = 0x39;
constexpr int kEscape = 0x01;
constexpr int kBackspace = 0x0E;
constexpr int kA = 0x1E;
constexpr int kB = 0x30;
constexpr int kC = 0x2E;
constexpr int kE = 0x12;
constexpr int kO = 0x18;
constexpr int kX = 0x2D;
constexpr int k7 = 0x08;

// The button of that name on an active screen, if any.
const CPButton* ActiveButton(const std::string& name)
{
    for (const CPInterface* screen : CPInterface::GetInterfaceList()) {
        if (!screen->IsScreenActive())
            continue;
        for (const CPButton* button : screen->GetButtons())
            if (button->GetName() == name)
                return button;
    }
    return nullptr;
}

std::string SavesText(const fs::path& folder)
{
    std::string all;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        std::ifstream file(entry.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return all;
}

class KeyboardMenus : public SampleHostTest {
  protected:
    void SetUp() override
    {
        SampleHostTest::SetUp();
        GameHost::Options options = FrameOptions();
        options.untilQuit = true;
        MakeHost(options);
        input = host->GetHeadlessInput();
        testing::internal::CaptureStdout();
    }
    void TearDown() override
    {
        Printed();
        SampleHostTest::TearDown();
    }

    // A key pressed and let go, then the frames the game takes to act on it
    // (the screen that hears a pressed button hears it a frame later).
    void Tap(int scanCode)
    {
        input->SetKey(scanCode, true);
        input->SetKey(scanCode, false);
        ASSERT_TRUE(Frames(3));
    }
    void Taps(int scanCode, int times)
    {
        for (int i = 0; i < times; ++i)
            Tap(scanCode);
    }
    // What the game printed until now.
    const std::string& Printed()
    {
        if (capturing) {
            out = testing::internal::GetCapturedStdout();
            capturing = false;
        }
        return out;
    }
    bool Chosen(const std::string& name)
    {
        const CPButton* button = ActiveButton(name);
        return button && button->GetState() == CPButton::kOver;
    }

    platform::HeadlessInputDevice* input = nullptr;
    bool capturing = true;
    std::string out;
};

} // namespace

TEST_F(KeyboardMenus, EveryMenuFromTheProfileToTheRace)
{
    ASSERT_TRUE(Frames(5));
    ASSERT_NE(ActiveButton("start"), nullptr) << "the main menu is not shown";

    // The main menu: Down chooses the first button and shows it chosen, the
    // next Down the one below, Return presses it.
    Tap(kDown);
    EXPECT_TRUE(Chosen("start"));
    Tap(kDown);
    EXPECT_TRUE(Chosen("profile"));
    EXPECT_FALSE(Chosen("start"));
    Tap(kReturn);
    ASSERT_NE(ActiveButton("slot1"), nullptr) << "Return did not open the profiles";

    // A name written with a slip taken back; Up from no button runs from
    // the last one (Back) up to New.
    for (int key : {kA, kC, kE, kX, kBackspace, k7})
        Tap(key);
    Taps(kUp, 4);
    EXPECT_TRUE(Chosen("new"));
    Tap(kReturn);
    // Down from New to Back, which Return presses.
    Taps(kDown, 3);
    EXPECT_TRUE(Chosen("back"));
    Tap(kReturn);
    ASSERT_NE(ActiveButton("start"), nullptr) << "Back did not lead to the main menu";
    EXPECT_FALSE(Chosen("profile")) << "the menu came back with the button left chosen";

    // The profiles again: a name and Return, no button chosen, make the
    // profile; Escape goes back.
    Taps(kDown, 2);
    Tap(kSpace);
    ASSERT_NE(ActiveButton("slot1"), nullptr) << "Space did not open the profiles";
    EXPECT_FALSE(Chosen("back")) << "the profiles came back with Back chosen";
    for (int key : {kB, kO})
        Tap(key);
    Tap(kReturn);
    Tap(kEscape);
    ASSERT_NE(ActiveButton("start"), nullptr) << "Escape did not lead back from the profiles";

    // The shop: Down to Buy, Space buys; what is left of the money falls
    // short of the item, so Buy is held and loses the choice. Left runs
    // from the last button, Auto, by Back and up past the held Buy to
    // Previous, and wraps round to Auto, then Back.
    Taps(kDown, 3);
    Tap(kReturn);
    ASSERT_NE(ActiveButton("buy"), nullptr) << "Return did not open the shop";
    Taps(kDown, 3);
    EXPECT_TRUE(Chosen("buy"));
    Tap(kSpace);
    EXPECT_FALSE(Chosen("buy"));
    Taps(kLeft, 4);
    EXPECT_TRUE(Chosen("prev"));
    Tap(kLeft);
    EXPECT_TRUE(Chosen("auto"));
    Tap(kLeft);
    EXPECT_TRUE(Chosen("back"));
    Tap(kReturn);
    ASSERT_NE(ActiveButton("start"), nullptr) << "Back did not leave the shop";

    // Start, by keys.
    Tap(kDown);
    Tap(kReturn);
    EXPECT_NE(host->GetLevel(), nullptr) << "Return on Start did not start the race";

    const std::string& printed = Printed();
    EXPECT_NE(printed.find("script: new profile ACE7, money 1500"), std::string::npos) << printed;
    EXPECT_NE(printed.find("script: new profile BO, money 1500"), std::string::npos) << printed;
    EXPECT_NE(printed.find("script: bought "), std::string::npos) << printed;
    EXPECT_NE(printed.find("script: race on level1"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("script: exit"), std::string::npos) << printed;
    const std::string saves = SavesText(data.Path("Data/Saves"));
    EXPECT_NE(saves.find("ACE7"), std::string::npos) << "the typed name is not saved";
    EXPECT_NE(saves.find("BO"), std::string::npos) << "the typed name is not saved";
}

TEST_F(KeyboardMenus, TheResultsByKeys)
{
    ASSERT_TRUE(Frames(5));
    Tap(kDown);
    Tap(kReturn);
    ASSERT_NE(host->GetLevel(), nullptr) << "Return on Start did not start the race";
    int frames = 0;
    while (!ActiveButton("continue") && frames < GameHost::kRaceFrames) {
        ASSERT_TRUE(Frames(1));
        ++frames;
    }
    ASSERT_NE(ActiveButton("continue"), nullptr) << "the race never showed its results";
    EXPECT_FALSE(Chosen("continue")) << "the results came up with a button chosen";
    // Right steps from Continue to Menu, which Return presses.
    Tap(kRight);
    EXPECT_TRUE(Chosen("continue"));
    Tap(kRight);
    EXPECT_TRUE(Chosen("menu"));
    Tap(kReturn);
    EXPECT_EQ(host->GetLevel(), nullptr) << "Menu on the results did not leave the race";
    EXPECT_NE(ActiveButton("start"), nullptr) << "Menu on the results did not lead to the main menu";
    EXPECT_FALSE(host->IsQuitAsked());
}
