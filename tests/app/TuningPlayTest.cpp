// The recorded playthrough scripts/play/tuning.input on the real host: the
// reverse speed taken five steps down on the tuning screen is the race
// car's, and the car backed up the road goes measurably slower than the
// car as it comes, backed up alike.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "core/Singletons.h"
#include "game/Car.h"
#include "game/Level.h"
#include "game/Player.h"
#include "platform/HeadlessInputDevice.h"
#include "support/SampleHost.h"

namespace {

// The car's own reverse limit (Data\Descriptions\zil_130_.xml), a step.
constexpr float kCarReverse = 13.0f;
constexpr float kStep = 1.0f;
constexpr int kDown = 208;

const CPCar* RaceCar()
{
    const CPLevel* level = GetCurrentLevel();
    const auto* player = level ? dynamic_cast<const CPPlayer*>(level->GetPlayer()) : nullptr;
    return player ? player->GetCar() : nullptr;
}

class TuningPlay : public SampleHostTest {
  protected:
    GameHost::Options Playthrough()
    {
        GameHost::Options options = PlaythroughOptions("tuning.input");
        options.autopilot = false;
        return options;
    }

    // The fastest the player's car goes up to the last frame.
    float TopSpeed(int last)
    {
        float top = 0.0f;
        while (played < last && RunTo(played + 1))
            if (const CPLevel* level = GetCurrentLevel())
                top = std::max(top, level->view.followedCarSpeed);
        return top;
    }
};

TEST_F(TuningPlay, ATunedReverseSpeedIsTheRaceCarsAndIsFelt)
{
    // The car as it comes, Start at the same frame, Down held alike.
    GameHost::Options stock = Playthrough();
    stock.input = InputScript();
    MakeHost(stock);
    ASSERT_TRUE(RunTo(170));
    QuickClick(320, 180);
    ASSERT_TRUE(RunTo(890));
    ASSERT_NE(RaceCar(), nullptr);
    EXPECT_FLOAT_EQ(RaceCar()->GetHandling().maxRearSpeed, kCarReverse);
    host->GetHeadlessInput()->SetKey(kDown, true);
    const float stockTop = TopSpeed(1800);
    host.reset();
    played = 0;

    testing::internal::CaptureStdout();
    MakeHost(Playthrough());
    ASSERT_TRUE(RunTo(890));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("script: tuning Reverse speed -5"), std::string::npos) << out;
    EXPECT_NE(out.find("script: the car is tuned"), std::string::npos) << out;
    ASSERT_NE(RaceCar(), nullptr);
    EXPECT_FLOAT_EQ(RaceCar()->GetHandling().maxRearSpeed, kCarReverse - 5 * kStep);
    const float tunedTop = TopSpeed(1800);
    EXPECT_GT(stockTop, kCarReverse - 5 * kStep + 2.0f) << "the car as it comes never backed up fast";
    EXPECT_LT(tunedTop, stockTop - 2.0f) << "stock " << stockTop << " m/s, tuned " << tunedTop << " m/s";
}

} // namespace
