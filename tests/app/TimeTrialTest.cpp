// The recorded playthrough scripts/play/timetrial.input on the real host:
// the main menu's Trial races a lap of the first circuit alone in record
// mode; the lap becomes the circuit's best, its run kept with the profile;
// the second trial drives the ghost along that run while the player, held
// back at the start, follows it, and tells the best time at its start and
// on its results.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/Singletons.h"
#include "game/GameData.h"
#include "game/Level.h"
#include "interface/Interface.h"
#include "platform/VectorMath.h"
#include "support/SampleHost.h"

namespace {

// The run is sampled every twentieth of a second of race clock, or the
// frame after: at least one sample every tenth of a second.
constexpr float kWidestSampleSpacing = 0.1f;

std::string TimeText(float seconds)
{
    const int hundredths = static_cast<int>(seconds * 100.0f);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return text;
}

float Distance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// A stored sample's position and race clock.
CPLevel::RecordSample Unpacked(const CPProgressEntry::Sample& packed)
{
    float values[8];
    std::memcpy(values, packed.data(), sizeof values);
    CPLevel::RecordSample sample;
    sample.position = {values[0], values[1], values[2]};
    sample.raceClock = values[7];
    return sample;
}

class TimeTrial : public SampleHostTest {
  protected:
    void SetUp() override { MakeHost(PlaythroughOptions("timetrial.input")); }
};

TEST_F(TimeTrial, TheBestLapIsKeptAndItsGhostDrivesTheNextTry)
{
    ASSERT_TRUE(RunTo(25));
    EXPECT_EQ(ActiveScreenText("trial_text") + " " + ActiveScreenText("trial_text2"), "Time trial");

    // The first trial: alone, in record mode, with nothing to chase yet.
    ASSERT_TRUE(RunTo(600));
    CPLevel* level = GetCurrentLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->recordMode);
    EXPECT_FALSE(level->demoMode);
    EXPECT_TRUE(level->GetOpponents().empty());
    EXPECT_EQ(level->GetRecordGhost().Get(), nullptr);
    CPGameData* data = GetGameData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->roundCount, 1);
    EXPECT_EQ(data->progress[0].bestTime, 0.0f);

    // Its lap is the circuit's record: the time, the car and the run, as
    // the results say.
    ASSERT_TRUE(RunTo(7405));
    const CPProgressEntry& record = data->progress[0];
    ASSERT_GT(record.bestTime, 60.0f);
    EXPECT_EQ(record.name, "zil_130_");
    ASSERT_GT(record.samples.size(), static_cast<std::size_t>(record.bestTime / kWidestSampleSpacing));
    const std::string best = TimeText(record.bestTime);
    EXPECT_EQ(ActiveScreenText("title"), "New record  best lap " + best);

    // The second trial tells the time to beat, and the ghost loads.
    ASSERT_TRUE(RunTo(7780));
    level = GetCurrentLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->recordMode);
    EXPECT_EQ(ActiveScreenText("message"), "Time trial: beat the ghost's " + best);
    auto* ghost = level->GetRecordGhost().As<CPGameObject>();
    ASSERT_NE(ghost, nullptr);

    // Held back at the start, the player sees the ghost drive the stored
    // run ahead: where the run was at this race clock, and moving on.
    ASSERT_TRUE(RunTo(8400));
    const auto& samples = data->progress[0].samples;
    const float clock = level->race.raceClock;
    std::size_t at = 0;
    while (at + 1 < samples.size() && Unpacked(samples[at]).raceClock < clock)
        ++at;
    const Vector3 ghostThen = ghost->GetPosition();
    EXPECT_LT(Distance(ghostThen, Unpacked(samples[at]).position), 2.0f);
    EXPECT_GT(Distance(ghostThen, level->GetPlayer()->GetPosition()), 5.0f);
    ASSERT_TRUE(RunTo(8700));
    EXPECT_GT(Distance(ghost->GetPosition(), ghostThen), 20.0f);

    // The slower lap keeps the record, which the results tell.
    ASSERT_TRUE(RunTo(16005));
    EXPECT_EQ(data->progress[0].bestTime, record.bestTime);
    EXPECT_EQ(ActiveScreenText("title"), "Lost: record not beaten  best lap " + best);
    ASSERT_TRUE(RunTo(16250));
    EXPECT_NE(ActiveScreenWith("trial"), nullptr) << "the menu is not back";
}

} // namespace
