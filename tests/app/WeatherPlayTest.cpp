// The weather setting as a player meets it, through the real host: the
// recorded playthroughs scripts/play/circuits.input (weather on, as the
// game starts) and scripts/play/weather.input (the same play with the
// weather turned off) race the dark second circuit, whose scene has snow.
// On, its row on the circuits' chooser names the snow and flakes fall over
// its road; off, neither.
#include <string>

#include <gtest/gtest.h>

#include "Render/EffectManager.h"
#include "Render/ParticleEffect.h"
#include "Render/ParticleSystem.h"
#include "core/GameObject.h"
#include "core/Singletons.h"
#include "game/Level.h"
#include "support/SampleHost.h"

namespace {

// The chooser after the first race, the second circuit open; and a
// moment into the race on it.
constexpr int kChooserFrame = 6200;
constexpr int kSecondRaceFrame = 6900;

const char* const kSnowFalls[] = {"snow", "snow2", "snow3"};

class WeatherPlay : public SampleHostTest {
  protected:
    // weather: 1 on, 0 off.
    void Play(const char* recording, int weather)
    {
        GameHost::Options options = PlaythroughOptions(recording);
        options.weather = weather;
        MakeHost(options);
    }

    // The level scene's snow fall of that name, if the scene has it.
    static CPParticleSystem* SnowFall(const char* name)
    {
        CPLevel* level = GetCurrentLevel();
        auto* scene = level ? level->GetLevelScene().As<CPGameObject>() : nullptr;
        auto* fall = scene ? scene->FindObjectInTree(name).As<CPGameObject>() : nullptr;
        return fall ? fall->Parts().GetRenderObject().As<CPParticleSystem>() : nullptr;
    }

    // Flakes of that kind in the air.
    static int Flakes(const char* kind)
    {
        CPEffectManager* effects = GetEffectManager();
        auto* flakes = effects ? dynamic_cast<CPParticleEffect*>(effects->FindPrototype(kind)) : nullptr;
        return flakes ? flakes->GetLiveCount() : -1;
    }
};

TEST_F(WeatherPlay, SnowFallsOnTheDarkCircuitWhileTheWeatherIsOn)
{
    Play("circuits.input", 1);
    ASSERT_TRUE(RunTo(kChooserFrame));
    EXPECT_EQ(ActiveScreenText("circuit2_text"), "2  level2  snow  no laps yet");
    EXPECT_EQ(ActiveScreenText("circuit1_text").find("snow"), std::string::npos)
        << "the first circuit has no snow";

    ASSERT_TRUE(RunTo(kSecondRaceFrame));
    ASSERT_NE(GetCurrentLevel(), nullptr) << "no race on the second circuit";
    for (const char* name : kSnowFalls) {
        CPParticleSystem* fall = SnowFall(name);
        ASSERT_NE(fall, nullptr) << name;
        EXPECT_TRUE(fall->IsRunning()) << name << " does not fall";
    }
    // Both kinds, large and fine, from each tick's two requests.
    EXPECT_GT(Flakes("snowflake"), 100) << "hardly a flake in the air";
    EXPECT_GT(Flakes("snowdust"), 100) << "hardly a fine flake in the air";
}

// Turned off as the recording's options do (the game's --weather off; a
// windowed game takes it from config.cfg's Weather as well).
TEST_F(WeatherPlay, TheWeatherTurnedOffKeepsTheSnowAway)
{
    Play("weather.input", 0);
    ASSERT_TRUE(RunTo(kChooserFrame));
    EXPECT_EQ(ActiveScreenText("circuit2_text"), "2  level2  no laps yet");

    ASSERT_TRUE(RunTo(kSecondRaceFrame));
    ASSERT_NE(GetCurrentLevel(), nullptr) << "no race on the second circuit";
    for (const char* name : kSnowFalls)
        EXPECT_EQ(SnowFall(name), nullptr) << name << " falls with the weather off";
    EXPECT_EQ(Flakes("snowflake"), 0);
    EXPECT_EQ(Flakes("snowdust"), 0);
}

} // namespace
