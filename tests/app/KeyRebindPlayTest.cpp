// The recorded playthrough scripts/play/key-rebind.input on the real host:
// Accelerate put on W on the Options screen shows on its row, and W then
// drives the race's car, which stands still on its grid place without it.
#include <string>

#include <gtest/gtest.h>

#include "core/Singletons.h"
#include "game/Level.h"
#include "support/SampleHost.h"

namespace {

// W held from this frame to the second.
constexpr int kPress = 900, kLetGo = 1500;

class KeyRebindPlay : public SampleHostTest {
  protected:
    void SetUp() override
    {
        GameHost::Options options = PlaythroughOptions("key-rebind.input");
        options.autopilot = false;
        MakeHost(options);
    }

    float Speed() const
    {
        const CPLevel* level = GetCurrentLevel();
        return level ? level->view.followedCarSpeed : -1.0f;
    }
};

TEST_F(KeyRebindPlay, AcceleratePutOnWShowsAndDrivesTheCar)
{
    testing::internal::CaptureStdout();
    // W taken, Back not yet.
    ASSERT_TRUE(RunTo(110));
    EXPECT_EQ(ActiveScreenText("action1_text"), "Accelerate  W");
    EXPECT_EQ(ActiveScreenText("message"), "Accelerate is on W");
    ASSERT_TRUE(RunTo(kPress - 10));
    EXPECT_GE(Speed(), 0.0f) << "no race";
    EXPECT_LT(Speed(), 1.0f);
    ASSERT_TRUE(RunTo(kLetGo - 10));
    EXPECT_GT(Speed(), 5.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("script: Accelerate on the key W"), std::string::npos) << out;
}

} // namespace
