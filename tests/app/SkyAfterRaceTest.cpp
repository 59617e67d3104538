// The level's sky goes with the level: once the player leaves a race, the
// menu is drawn on the menu's own background, not on the race's fog.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/SampleHost.h"

#include "Render/PRender.h"
#include "app/GameHost.h"
#include "core/Singletons.h"
#include "platform/Dialog.h"
#include "platform/HeadlessGraphicsDevice.h"
#include "platform/HeadlessInputDevice.h"

namespace {

constexpr int kEscape = 0x01;
// On the 640 x 480 screen: START of the main menu, QUIT TO MENU of the
// race's pause and YES of its question.
constexpr float kStartX = 320, kStartY = 180;
constexpr float kQuitX = 320, kQuitY = 300;
constexpr float kYesX = 320, kYesY = 210;

class SkyAfterRace : public SampleHostTest {
  protected:
    void SetUp() override
    {
        SampleHostTest::SetUp();
        GameHost::Options options = FrameOptions();
        options.untilQuit = true;
        MakeHost(options);
        device = dynamic_cast<platform::HeadlessGraphicsDevice*>(&host->GetDevice());
    }

    std::uint32_t ClearColour() const { return device->GetLastClear().color; }

    platform::HeadlessGraphicsDevice* device = nullptr;
};

} // namespace

TEST_F(SkyAfterRace, LeavingTheRaceLeavesTheMenuOnItsOwnBackgroundWithoutTheSky)
{
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(Frames(5));
    const std::uint32_t menuClear = ClearColour();

    QuickClick(kStartX, kStartY);
    ASSERT_TRUE(Frames(60));
    ASSERT_NE(host->GetLevel(), nullptr) << "the race did not start";
    ASSERT_NE(GetRender()->GetSky(), nullptr) << "the sample level has no sky to lose";
    // The race is cleared to its fog, so the menu's colour coming back
    // below is the sky's leaving, not chance.
    ASSERT_NE(ClearColour(), menuClear);

    // Escape holds the race; its Quit to menu asks, and Yes leaves.
    TapKey(kEscape);
    ASSERT_TRUE(Frames(2));
    QuickClick(kQuitX, kQuitY);
    ASSERT_TRUE(Frames(2));
    QuickClick(kYesX, kYesY);
    ASSERT_TRUE(Frames(3));
    ASSERT_EQ(host->GetLevel(), nullptr) << "the pause's Quit did not leave the race";
    EXPECT_EQ(GetRender()->GetSky(), nullptr) << "the sky outlived its level";
    EXPECT_EQ(ClearColour(), menuClear) << "the menu is cleared to the race's fog";
}
