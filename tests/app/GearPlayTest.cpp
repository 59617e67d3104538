// The recorded playthrough scripts/play/gear.input on the real host: "R"
// shows right of the display's speed while Down backs the player's car up
// the road, and not while the computer drives it forward, before or after.
#include <string>

#include <gtest/gtest.h>

#include "core/Singletons.h"
#include "game/Level.h"
#include "support/SampleHost.h"

namespace {

// Down held from this frame to the second.
constexpr int kDown = 720, kUp = 1320;

class GearPlay : public SampleHostTest {
  protected:
    void SetUp() override { MakeHost(PlaythroughOptions("gear.input")); }

    float Speed() const
    {
        const CPLevel* level = GetCurrentLevel();
        return level ? level->view.followedCarSpeed : 0.0f;
    }
};

TEST_F(GearPlay, TheReverseSignShowsWhileTheCarBacksUpAlone)
{
    testing::internal::CaptureStdout();
    // Off the grid, driven forward by the computer.
    ASSERT_TRUE(RunTo(kDown - 10));
    ASSERT_NE(GetCurrentLevel(), nullptr);
    EXPECT_GT(Speed(), 5.0f);
    EXPECT_EQ(ActiveScreenText("gear"), "");
    // Down brakes the car first: no sign while it still rolls forward.
    ASSERT_TRUE(RunTo(kDown + 20));
    EXPECT_EQ(ActiveScreenText("gear"), "");
    // Backing up, from the moment it rolls back until it is let go.
    ASSERT_TRUE(RunTo(kUp - 10));
    EXPECT_GT(Speed(), 2.0f);
    EXPECT_EQ(ActiveScreenText("gear"), "R");
    // The computer drives on the way the race goes.
    ASSERT_TRUE(RunTo(kUp + 600));
    EXPECT_GT(Speed(), 5.0f);
    EXPECT_EQ(ActiveScreenText("gear"), "");
    const std::string out = testing::internal::GetCapturedStdout();
    const auto back = out.find("script: backing up");
    ASSERT_NE(back, std::string::npos) << out;
    EXPECT_NE(out.find("script: going forward", back), std::string::npos) << out;
}

} // namespace
