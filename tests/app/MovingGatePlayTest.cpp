// The recorded playthrough scripts/play/timetrial.input on the real host:
// in the time trial, once the car passes the gate before the last, the
// last gate moves on down the road. The pointer turns to it there, and the
// lap's last pass is made there, not where the level stood the gate.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/Singletons.h"
#include "game/Level.h"
#include "platform/VectorMath.h"
#include "support/SampleHost.h"

namespace {

// The first trial's lap is over by then.
constexpr int kLapOver = 7400;

float Across(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class MovingGatePlay : public SampleHostTest {
  protected:
    void SetUp() override { MakeHost(PlaythroughOptions("timetrial.input")); }
};

TEST_F(MovingGatePlay, TheTrialsLastGateMovesOnAndIsPassedThere)
{
    ASSERT_TRUE(RunTo(600));
    CPLevel* level = GetCurrentLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->checkpoints.size(), 4u);
    const CPObjectPtr lastGate = level->checkpoints.back().object;
    const auto* gate = lastGate.As<CPGameObject>();
    ASSERT_NE(gate, nullptr);
    const Vector3 stood = gate->GetPosition();

    bool moved = false, told = false, passed = false;
    Vector3 movedTo{}, passedAt{};
    for (int frame = 601; frame <= kLapOver && !passed; ++frame) {
        ASSERT_TRUE(RunTo(frame));
        ASSERT_EQ(GetCurrentLevel(), level);
        if (!moved && Across(gate->GetPosition(), stood) > 1.0f) {
            moved = true;
            movedTo = gate->GetPosition();
            EXPECT_EQ(level->race.checkpointsPassed, 3);
            EXPECT_EQ(level->shownCheckpoint.Get(), lastGate.Get());
            EXPECT_EQ(level->checkpointPointer.GetTarget().Get(), lastGate.Get());
        }
        // Told after the pass's own news, which it replaces.
        told = told || (moved && ActiveScreenText("message") == "The last gate has moved on down the road");
        if (level->race.checkpointsPassed == 4) {
            passed = true;
            passedAt = level->GetPlayer()->GetPosition();
        }
    }
    ASSERT_TRUE(moved) << "the last gate never moved";
    ASSERT_TRUE(passed) << "the last gate was never passed";
    EXPECT_TRUE(told);
    EXPECT_GT(Across(movedTo, stood), 100.0f);
    EXPECT_EQ(movedTo.z, 0.0f);
    // Its box went with it: the car counts the gate where it stands now,
    // and drove through the old place without a pass.
    EXPECT_LT(Across(passedAt, movedTo), 10.0f);
    EXPECT_GT(Across(passedAt, stood), 100.0f);

    // The lap is whole: the trial ends with the new best lap.
    ASSERT_TRUE(RunTo(kLapOver + 5));
    EXPECT_EQ(ActiveScreenText("title").rfind("New record", 0), 0u) << ActiveScreenText("title");
}

} // namespace
