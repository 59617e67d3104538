// A wreck's fire in the recorded race, through the game host and the
// sample's scripts on the headless sound device: the special sound
// "wreck_fire" starts, looped, where a rival is wrecked, follows the car
// as it is blown off the road, and stops as the car is put back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/SampleHost.h"
#include "support/SourcePaths.h"

#include "Sound/NSound.h"
#include "Sound/SoundManager.h"
#include "app/GameHost.h"
#include "core/GameObject.h"
#include "core/Singletons.h"
#include "core/Task.h"
#include "game/Level.h"
#include "platform/MemorySoundBuffer.h"
#include "platform/SoundBuffer.h"
#include "platform/VectorMath.h"

namespace {

const std::string kRaceInput = std::string(RS_SOURCE_DIR) + "/scripts/sample-race.input";

// Each frame the fire sounds: where it is heard, and how far that is from
// the nearest car.
class FireListener final : public CPTask {
  public:
    struct Sample {
        Vector3 position;
        float nearestCar = 0.0f;
        bool looping = false;
    };

    FireListener() { SetPriority(1000000); }

    void Step() override
    {
        CPSoundManager* sounds = GetSoundManager();
        CPLevel* level = GetCurrentLevel();
        auto* fire = sounds ? sounds->GetSound("wreck_fire").As<CNSound>() : nullptr;
        if (!fire || !level || !fire->IsPlaying() || !fire->Get3DBuffer())
            return;
        Sample sample;
        platform::Sound3DParameters parameters;
        fire->Get3DBuffer()->GetAllParameters(&parameters);
        sample.position = parameters.position;
        std::uint32_t status = 0;
        fire->GetBuffer()->GetStatus(&status);
        sample.looping = (status & platform::kStatusLooping) != 0;
        sample.nearestCar = 1e9f;
        std::vector<CPGameObject*> cars = level->GetOpponents();
        cars.push_back(level->GetPlayer());
        for (CPGameObject* car : cars) {
            const Vector3 d = car->GetPosition() - sample.position;
            sample.nearestCar = std::min(sample.nearestCar, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
        }
        samples.push_back(sample);
    }
    int GetTaskType() const override { return 0; }
    std::uint32_t GetObjectSize() const override { return sizeof(*this); }
    std::string GetTypeName() const override { return "FireListener - "; }

    std::vector<Sample> samples;
};

class WreckFire : public SampleHostTest {
  protected:
    FireListener listener; // outlives the host, which lets go of it
};

TEST_F(WreckFire, AWreckBurnsAudiblyWhereItLiesUntilItIsPutBack)
{
    GameHost::Options options = FrameOptions();
    options.frames = -1;
    std::string error;
    ASSERT_TRUE(options.input.Load(kRaceInput, error)) << error;
    testing::internal::CaptureStdout();
    MakeHost(options);
    CPObjectPtr task(&listener);
    ASSERT_TRUE(host->GetKernel().AddTask(task));
    host->Run();
    // The scripts hear the race's last commands in the frames after.
    for (int i = 0; i < 5; ++i)
        host->RunFrame();
    const std::string out = testing::internal::GetCapturedStdout();

    // The wrecks of the player's race; the results that follow are quiet.
    const std::string race = out.substr(0, out.find("script: race over"));
    int wrecks = 0;
    for (std::size_t at = race.find(" wrecked at "); at != std::string::npos;
         at = race.find(" wrecked at ", at + 1))
        ++wrecks;
    ASSERT_GT(wrecks, 0) << "the recorded race wrecks a rival";

    auto* fire = GetSoundManager()->GetSound("wreck_fire").As<CNSound>();
    ASSERT_NE(fire, nullptr);
    const auto* buffer = dynamic_cast<const platform::MemorySoundBuffer*>(fire->GetBuffer());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetPlayCount(), static_cast<std::uint32_t>(wrecks)) << "one fire for each wreck";

    // It burns for the three seconds a wreck lies there (at 60 frames a
    // second; a newer wreck takes the fire over, so two close together burn
    // for less than twice that), not for the rest of the race.
    ASSERT_FALSE(listener.samples.empty());
    EXPECT_GE(listener.samples.size(), 175u);
    EXPECT_LE(listener.samples.size(), static_cast<std::size_t>(wrecks) * 185);
    float lowest = listener.samples.front().position.z, highest = lowest;
    for (const FireListener::Sample& sample : listener.samples) {
        EXPECT_TRUE(sample.looping);
        EXPECT_LT(sample.nearestCar, 0.5f) << "the fire is heard on the burning car";
        lowest = std::min(lowest, sample.position.z);
        highest = std::max(highest, sample.position.z);
    }
    EXPECT_GT(highest - lowest, 1.0f) << "it rises with the car blown off the road";
    EXPECT_FALSE(fire->IsPlaying()) << "the race is over, the fire out";
}

} // namespace
