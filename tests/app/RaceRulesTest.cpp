// The rules of a race in the sample game, played through the real host:
// the recorded playthroughs of scripts/play lose a race on a checkpoint's
// time, on the lap's time and on place, each with its reason on the
// display and on the results and no prize paid; the player's car is
// wrecked by the hits the race hands on, put back once, and the second
// wreck loses the race through the race's own wreck and defeat.
#include <string>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "app/GameHost.h"
#include "core/Singletons.h"
#include "game/GameData.h"
#include "game/Level.h"
#include "game/Player.h"
#include "interface/Interface.h"
#include "interface/Window.h"
#include "script/ScriptHost.h"
#include "support/SampleHost.h"
#include "support/SourcePaths.h"

namespace {

constexpr float kStartX = 320, kStartY = 180;
// What a new profile starts with, and keeps when no prize is paid.
constexpr float kStartingMoney = 1500.0f;

// The screen holding a text of that name, shown or not.
CPInterface* ScreenWithText(const std::string& name)
{
    for (CPInterface* screen : CPInterface::GetInterfaceList())
        if (screen->FindText(name))
            return screen;
    return nullptr;
}

std::string TextOf(const char* screenText, const char* name)
{
    CPInterface* screen = ScreenWithText(screenText);
    const auto* text = screen ? screen->FindText(name) : nullptr;
    return text ? text->text : std::string("<none>");
}

// The display's message ("rule" is the display's own text).
std::string Message() { return TextOf("rule", "message"); }
// The results' first line ("place1" is the results' own text).
std::string ResultsTitle() { return TextOf("place1", "title"); }

CPPlayer* PlayersCar()
{
    CPLevel* level = GetCurrentLevel();
    return level ? dynamic_cast<CPPlayer*>(level->GetPlayer()) : nullptr;
}

class RaceRules : public SampleHostTest {
  protected:
    // Plays a recorded playthrough of scripts/play on to its frame limit,
    // past the race's end.
    void Play(const char* name, int frames)
    {
        GameHost::Options options = FrameOptions();
        options.frames = frames;
        options.wholeGame = true;
        std::string error;
        ASSERT_TRUE(options.input.Load(std::string(RS_SOURCE_DIR) + "/scripts/play/" + name, error)) << error;
        MakeHost(options);
        testing::internal::CaptureStdout();
        host->Run();
        out = testing::internal::GetCapturedStdout();
    }

    std::string out;
};

struct Loss {
    const char* playthrough;
    int frames;
    const char* message; // on the display as the race is lost
    const char* title;   // on the results
    int gateShown;       // the checkpoint shown next, -1 for none
};

TEST_F(RaceRules, ARaceLostTellsWhyAndPaysNoPrize)
{
    const Loss losses[] = {
        // The second checkpoint not reached in the 49 s the first gave.
        {"race-checkpoint-timeout.input", 5200, "Time out: race lost", "Lost: checkpoint too late", 1},
        // Standing on the grid past the first circuit's lap time.
        {"race-lap-timeout.input", 11200, "Out of lap time: race lost", "Lost: lap over 3:00.00", -1},
        // Three rivals home first while the car waited.
        {"race-lost-on-place.input", 24000, "Race lost", "Lost: 3 rivals ahead", -2},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.playthrough);
        Play(loss.playthrough, loss.frames);
        ASSERT_NE(out.find("script: race on level1"), std::string::npos) << out;
        EXPECT_NE(out.find(std::string("script: race lost: ") + loss.title), std::string::npos) << out;
        EXPECT_NE(out.find("script: race over, place none, prize 0,"), std::string::npos) << out;
        EXPECT_EQ(Message(), loss.message);
        EXPECT_EQ(ResultsTitle().rfind(std::string(loss.title) + "  prize 0", 0), 0u) << ResultsTitle();
        EXPECT_EQ(GetGameData()->money, kStartingMoney);
        // No lap of an unfinished race enters the circuit's best times: the
        // sample's five stay, with no 0:00.00 among them.
        ASSERT_FALSE(GetGameData()->bestTimes.empty());
        EXPECT_EQ(GetGameData()->bestTimes[0].size(), 5u);
        for (const CPTimeRecord& record : GetGameData()->bestTimes[0])
            EXPECT_TRUE(record.HasTime()) << record.name;
        // The player's car was stopped where the race was lost.
        const CPPlayer* car = PlayersCar();
        ASSERT_NE(car, nullptr);
        EXPECT_TRUE(car->IsLocked());
        // Each checkpoint passed shows the next; -2: whichever it was.
        const CPLevel* level = GetCurrentLevel();
        if (loss.gateShown == -1) {
            EXPECT_FALSE(level->shownCheckpoint);
        } else if (loss.gateShown >= 0) {
            EXPECT_EQ(level->shownCheckpoint.Get(),
                      level->checkpoints[static_cast<std::size_t>(loss.gateShown)].object.Get());
        }
        host.reset();
    }
}

class PlayersWreck : public SampleHostTest {
  protected:
    void SetUp() override
    {
        SampleHostTest::SetUp();
        MakeHost(FrameOptions());
        testing::internal::CaptureStdout();
        ASSERT_TRUE(Frames(5));
    }
    void TearDown() override
    {
        testing::internal::GetCapturedStdout();
        SampleHostTest::TearDown();
    }

    void StartRace(const char* fitting)
    {
        lua_State* L = host->GetScriptHost().GetState();
        ASSERT_EQ(luaL_dostring(L, fitting), 0) << lua_tostring(L, -1);
        SlowClick(kStartX, kStartY);
        ASSERT_TRUE(Frames(120));
        car = PlayersCar();
        ASSERT_NE(car, nullptr);
    }

    // A hit as a shot hands it on: the race tells the car's script. The
    // amount is what the car takes, after the difficulty weighed it.
    void Hit(float amount)
    {
        const float share = GetGameData()->damageCoefficient;
        car->OnDamage(car->GetPosition(), car->GetPosition(), amount / share, false, false);
        ASSERT_TRUE(Frames(2));
    }

    float HealthBar() const
    {
        const CPWindow* bar = ScreenWithText("rule")->FindWindow("damage_bar");
        return bar ? bar->GetVertices()[1].position.x : -1.0f;
    }

    CPPlayer* car = nullptr;
};

constexpr const char* kNoArmour = "";
constexpr const char* kArmour = "local game = RequireScript('game.lua')\n"
                                "game.ensureProfile()\n"
                                "local car = { GetCarInfo() }\n"
                                "car[8] = 'armour1'\n"
                                "SetCarInfo(unpack(car))\n"
                                "CommitCarSettings()";

// The car's health is 240, and armour1, which lets 0.7 of a hit through,
// makes it 343: a hit of 300 wrecks the one and leaves the other 43.
TEST_F(PlayersWreck, ArmourRaisesTheHealth)
{
    StartRace(kArmour);
    Hit(300.0f);
    EXPECT_FALSE(car->IsLocked());
    EXPECT_NEAR(HealthBar(), 200.0f * 43.0f / 343.0f, 0.01f);
    Hit(50.0f);
    EXPECT_TRUE(car->IsLocked()) << "the armoured car outlived its health";
}

TEST_F(PlayersWreck, TheFirstWreckIsPutBackAndTheSecondLosesTheRace)
{
    StartRace(kNoArmour);
    Hit(250.0f);
    // Wrecked, out of the driver's hands, but whole for the race.
    EXPECT_TRUE(car->IsLocked());
    EXPECT_FALSE(car->IsDead());
    EXPECT_EQ(Message(), "Wrecked");
    ASSERT_TRUE(Frames(200));
    // Put back three seconds later, whole, and left alone by the barriers.
    EXPECT_FALSE(car->IsLocked());
    EXPECT_EQ(Message(), "Car put back: no spare left");
    EXPECT_FLOAT_EQ(HealthBar(), 200.0f);
    EXPECT_GT(car->pushCooldown, 0.0f);

    Hit(250.0f);
    // The race's own wreck: destroyed, smoking, the race lost.
    EXPECT_TRUE(car->IsDead());
    EXPECT_TRUE(car->wrecked);
    EXPECT_EQ(Message(), "Wrecked: race lost");
    // The results wait for the race's "defeat", three seconds on.
    ASSERT_TRUE(Frames(120));
    EXPECT_EQ(ResultsTitle().rfind("Lost: car wrecked", 0), std::string::npos) << "shown before the defeat";
    ASSERT_TRUE(Frames(120));
    EXPECT_EQ(ResultsTitle().rfind("Lost: car wrecked  prize 0", 0), 0u) << ResultsTitle();
    EXPECT_EQ(GetGameData()->money, kStartingMoney);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_NE(out.find("script: the player's car wrecked at "), std::string::npos) << out;
    EXPECT_NE(out.find("script: the player's car put back at "), std::string::npos) << out;
    EXPECT_NE(out.find("script: race over, place none, prize 0,"), std::string::npos) << out;
}

} // namespace
