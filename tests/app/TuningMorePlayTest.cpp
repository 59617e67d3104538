// The recorded playthrough scripts/play/tuning-more.input on the real
// host: the reverse speed taken five steps up on the tuning screen shows
// on its row, is the race car's, and the car backed up the road goes
// faster than the car as it comes can.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "core/Singletons.h"
#include "game/Car.h"
#include "game/Level.h"
#include "game/Player.h"
#include "support/SampleHost.h"

namespace {

// The car's own reverse limit (Data\Descriptions\zil_130_.xml), a step.
constexpr float kCarReverse = 13.0f;
constexpr float kStep = 1.0f;

const CPCar* RaceCar()
{
    const CPLevel* level = GetCurrentLevel();
    const auto* player = level ? dynamic_cast<const CPPlayer*>(level->GetPlayer()) : nullptr;
    return player ? player->GetCar() : nullptr;
}

class TuningMorePlay : public SampleHostTest {
  protected:
    void SetUp() override
    {
        GameHost::Options options = PlaythroughOptions("tuning-more.input");
        options.autopilot = false;
        MakeHost(options);
    }
};

TEST_F(TuningMorePlay, AReverseSpeedTunedUpShowsIsTheRaceCarsAndIsFelt)
{
    testing::internal::CaptureStdout();
    // The fifth + taken, Back not yet.
    ASSERT_TRUE(RunTo(120));
    EXPECT_EQ(ActiveScreenText("row1"), "Reverse speed +18.0 km/h  (+5)");
    ASSERT_TRUE(RunTo(890));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("script: tuning Reverse speed +5"), std::string::npos) << out;
    EXPECT_NE(out.find("script: the car is tuned"), std::string::npos) << out;
    ASSERT_NE(RaceCar(), nullptr);
    EXPECT_FLOAT_EQ(RaceCar()->GetHandling().maxRearSpeed, kCarReverse + 5 * kStep);

    float top = 0.0f;
    while (played < 1800 && RunTo(played + 1))
        if (const CPLevel* level = GetCurrentLevel())
            top = std::max(top, level->view.followedCarSpeed);
    EXPECT_GT(top, kCarReverse + 1.0f) << "backed up at " << top << " m/s at most";
}

} // namespace
