/*
 * Tests the script functions for race progress: lap and record times split into minutes, seconds
 * and hundredths, best-lap records, counters and flags in the game data, level state, settings,
 * and moving the shown checkpoint. The fixture's Results runs a call inside a table constructor
 * and joins each value's tostring with commas into the global r, so one string compares every
 * value returned. A call that returns nothing gives the empty string. Tests that change the global
 * settings set them again at their end.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "core/GameClock.h"
#include "core/GameSettings.h"
#include "physics/KinematicBody.h"
#include "physics/PhysicData.h"

namespace {

class ProgressBindingsTest : public LevelScriptTest {
  protected:
    // The values a chunk leaves in the global list "r", as "a,b,c".
    std::string Results(const std::string& call)
    {
        // The table constructor collects every value the call returns, and tostring turns booleans
        // into true and false before table.concat joins them.
        EXPECT_TRUE(Run("local t = {" + call +
                        "}; local s = {}"
                        " for i = 1, table.getn(t) do s[i] = tostring(t[i]) end"
                        " r = table.concat(s, ',')"))
            << call << "\n"
            << log.Text();
        return GlobalString("r");
    }
};

} // namespace

// A time of 125.5 s is 2 whole minutes, 5 seconds over, and 0.5 s, which is 50 hundredths, so it
// shows as "2,5,50".
TEST_F(ProgressBindingsTest, TimesShowAsMinutesSecondsAndHundredths)
{
    struct Case {
        float time;
        const char* shown;
    } cases[] = {
        {125.5f, "2,5,50"}, {59.99f, "0,59,99"}, {60.0f, "1,0,0"}, {0.0f, "0,0,0"}, {3599.5f, "59,59,50"},
    };
    for (const Case& c : cases) {
        // The whole table is zeroed each case, so only round 0, the one GetTimeAttack reads, holds
        // a time.
        data.roundTimes.assign(CPGameData::kRoundTimeCount, 0.0f);
        data.roundTimes[0] = c.time;
        EXPECT_EQ(Results("GetTimeAttack()"), c.shown) << c.time;
    }
}

TEST_F(ProgressBindingsTest, RoundTimesOfTheRace)
{
    data.roundTimes.assign(CPGameData::kRoundTimeCount, 0.0f);
    data.roundTimes[0] = 70.25f;
    data.roundTimes[1] = 65.5f;
    data.roundTimes[2] = 12.0f; // the lap being driven
    data.currentRound = 3;
    // With currentRound 3, GetTime shows round index 2, the lap being driven, and GetTimeBest
    // takes the lower of the two finished laps, 65.5 s, shown as 1,5,50.
    EXPECT_EQ(Results("GetTime()"), "0,12,0");
    EXPECT_EQ(Results("GetTimeBest()"), "1,5,50");
    data.currentRound = 1;
    // On round 1 no lap is finished, so there is no best.
    EXPECT_EQ(Results("GetTimeBest()"), "0,0,0");
    // A round number past the table or before the first shows nothing.
    data.currentRound = 500;
    EXPECT_EQ(Results("GetTime()"), "0,0,0");
    data.currentRound = 0;
    EXPECT_EQ(Results("GetTime()"), "0,0,0");

    data.currentRound = 2;
    // With currentRound 2, t holds four entries a round: 70.25 s becomes 1, 10, 25 and true, and
    // 65.5 s becomes 1, 5, 50 and true. The flag entries t[12] and t[40] are false.
    Do("n, t = UpdateRoundsTime()");
    EXPECT_EQ(GlobalNumber("n"), 40.0);
    EXPECT_EQ(Results("t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[12], t[40]"),
              "1,10,25,true,1,5,50,true,false,false");
}

TEST_F(ProgressBindingsTest, ClearedGameFlagsOnlyTheFirstRound)
{
    data.roundTimes.assign(CPGameData::kRoundTimeCount, 5.0f);
    data.currentRound = 4;
    Do("ClearGameData(); n, t = UpdateRoundsTime()");
    // After ClearGameData the first round's entries read 0, and only its flag, t[4], is true.
    EXPECT_EQ(Results("t[4], t[8], t[1], t[2], t[3]"), "true,false,0,0,0");
}

TEST_F(ProgressBindingsTest, BestTimeOfTheRecordRunIsTheLevelsProgressEntry)
{
    // Level 3 reads progress entry 2, and 83.25 s shows as 1,23,25. Level 0 gives zeros instead of
    // reading before the table.
    data.progress[2].bestTime = 83.25f;
    level->levelNumber = 3;
    EXPECT_EQ(Results("GetBestTimeAttack()"), "1,23,25");
    level->levelNumber = 0;
    EXPECT_EQ(Results("GetBestTimeAttack()"), "0,0,0");
    // The checkpoint time is the race's remaining time, 9.5 s.
    level->race.timeLeft = 9.5f;
    EXPECT_EQ(Results("GetCheckpointTime()"), "0,9,50");
}

TEST_F(ProgressBindingsTest, RecordsOfATrackAsNameAndTimeText)
{
    // GetRecords(2) reads bestTimes[1]; record i has minute 1, second 5+i and 20 hundredths, so
    // the first shows as "01:05:20".
    data.bestTimes.resize(2);
    for (int i = 0; i < 7; ++i)
        data.bestTimes[1].push_back(CPTimeRecord{"P" + std::to_string(i), 1, 5 + i, 20});
    // The last record has an empty name, and both its name and its time text come back empty.
    data.bestTimes[1][6].name.clear();
    Do("t = GetRecords(2)");
    EXPECT_EQ(Results("table.getn(t), t[1][1], t[1][2], t[7][1], t[7][2]"), "7,P0,01:05:20,,");
    // Track 1 has no records, and 99 and -1 are outside the table; each gives an empty table.
    EXPECT_EQ(Results("table.getn(GetRecords(1)), table.getn(GetRecords(99)), table.getn(GetRecords(-1))"),
              "0,0,0");
}

TEST_F(ProgressBindingsTest, PlayersBestRoundEntersTheTableOnlyWhenGoodEnough)
{
    data.profileName = "ANNA";
    data.bestTimes.resize(1);
    for (int i = 0; i < 7; ++i)
        data.bestTimes[0].push_back(CPTimeRecord{"R", 1, i, 0});
    data.roundTimes.assign(CPGameData::kRoundTimeCount, 0.0f);
    data.roundCount = 2;
    data.currentRound = 3; // both laps finished
    data.roundTimes[0] = 90.0f;
    data.roundTimes[1] = 80.0f;
    // The better lap, 80 s or 1:20, is slower than every record, so nothing is entered.
    EXPECT_EQ(Results("CheckPlayerRecords(1)"), "false");
    data.roundTimes[1] = 62.5f;
    // A lap of 62.5 s, or 1:02.50, falls between 1:02 and 1:03 and enters at index 3 with 50
    // hundredths.
    EXPECT_EQ(Results("CheckPlayerRecords(1)"), "true");
    EXPECT_EQ(data.bestTimes[0][3].name, "ANNA");
    EXPECT_EQ(data.bestTimes[0][3].hundredths, 50);
    // A huge round count looks no further than the table of round times.
    data.roundTimes.assign(CPGameData::kRoundTimeCount, 95.0f);
    data.roundCount = 2000000000;
    data.currentRound = 2000000001;
    // Every lap is 95 s, slower than all the records. The huge count must not read past the table
    // of round times.
    EXPECT_EQ(Results("CheckPlayerRecords(1)"), "false");
}

TEST_F(ProgressBindingsTest, OnlyFinishedLapsGiveABestLap)
{
    // currentRound is the lap being driven; the laps before it are finished, and only those can
    // give a best lap.
    struct Case {
        const char* what;
        int currentRound;
        std::vector<float> times;
        const char* entered; // the time entered, or "" for none
    };
    // Three laps; the running lap's time has counted up to where the race
    // ended, the laps after it are 0.
    const Case cases[] = {
        {"lost on the first lap", 1, {41.5f}, ""},
        {"lost on the second lap", 2, {70.25f, 12.0f}, "01:10:25"},
        {"all three finished", 4, {70.25f, 65.5f, 68.0f}, "01:05:50"},
        {"a finished lap of 0 is no lap", 4, {0.0f, 65.5f, 0.0f}, "01:05:50"},
        {"nothing finished in time", 4, {0.0f, 0.0f, 0.0f}, ""},
    };
    data.profileName = "ANNA";
    data.roundCount = 3;
    for (const Case& c : cases) {
        // The records are cleared each case, so an entered lap is the first record of track 1.
        data.bestTimes.clear();
        data.roundTimes.assign(CPGameData::kRoundTimeCount, 0.0f);
        std::copy(c.times.begin(), c.times.end(), data.roundTimes.begin());
        data.currentRound = c.currentRound;
        const bool expected = c.entered[0] != '\0';
        EXPECT_EQ(Results("CheckPlayerRecords(1)"), expected ? "true" : "false") << c.what;
        const std::string entered = expected ? Results("GetRecords(1)[1][2]") : "";
        EXPECT_EQ(entered, c.entered) << c.what;
        // No record is added when none is entered.
        EXPECT_EQ(data.bestTimes.empty() || data.bestTimes[0].empty(), !expected) << c.what;
    }
}

TEST_F(ProgressBindingsTest, CountersRulesAndFlagsGoWhereTheGameReadsThem)
{
    // SetPoints truncates 120.9 to 120, SetPlayerType(false) gives the other player type, and
    // SetUpdateTime sets the race running. SetRoundTime writes both round-time fields.
    Do("SetNumRacesPassed(4); SetPoints(120.9); SetKills(7); SetNumRounds(3); SetPlaceToFinish(2)"
       "; SetPlayerType(false); SetDifficulty(1); SetLevelStarted(1); SetUpdateTime(true); SetReversed(0)"
       "; SetRoundTime(12.5); SetMaxAbilityCount(3); SetPlayerMana(40); SetPlayerName('Bo')");
    EXPECT_EQ(data.racesPassed, 4);
    EXPECT_EQ(data.points, 120);
    EXPECT_EQ(data.kills, 7);
    EXPECT_EQ(data.roundCount, 3);
    EXPECT_EQ(level->race.requiredPlace, 2);
    EXPECT_EQ(data.playerType, CPGameData::kPlayerTypeOther);
    EXPECT_EQ(GetGameSettings().difficulty, 1);
    EXPECT_TRUE(data.levelStarted);
    EXPECT_TRUE(level->race.raceRunning);
    EXPECT_TRUE(level->race.reversed); // 0 is true in Lua
    EXPECT_FLOAT_EQ(data.roundTime, 12.5f);
    EXPECT_FLOAT_EQ(data.roundTimeCopy, 12.5f);
    EXPECT_EQ(Results("GetNumRacesPassed(), GetPoints(), GetRoundsNumber(), GetCurrentRound(), GetScore()"),
              "4,120,3,1,7");
    EXPECT_EQ(Results("IsLevelStarted(), IsRaceStarted(), GetRoundTime(), GetPlayerName(), GetPlayerMana()"),
              "true,true,12.5,Bo,40");
    level->noCheckpoints = true;
    EXPECT_EQ(Results("IsSingleMode(), IsTimeMode(), GetDifficult()"), "true,false,0");
    player->abilities = 2;
    // The answers are the player's abilities and the maximum set above.
    EXPECT_EQ(Results("ActivateAbilities()"), "2,3");
    // Difficulty is a global setting, so it goes back to 0 for later tests.
    GetGameSettings().difficulty = 0;
}

TEST_F(ProgressBindingsTest, WithoutALevelTheLevelQuestionsAnswerNothingOrNo)
{
    // Without a level, the level readings return nothing or false, and the setters below must not
    // fail.
    level.reset();
    EXPECT_EQ(Results("ActivateAbilities()"), "");
    EXPECT_EQ(Results("IsRaceStarted()"), "");
    EXPECT_EQ(Results("IsSingleMode(), IsTimeMode()"), "false,false");
    Do("SetUpdateTime(true); SetReversed(true); SetPlaceToFinish(3); ClearLevelTimers()");
    data.levelTimer = 5.0f;
    Do("ClearLevelTimers()");
    // With no level, ClearLevelTimers leaves the game data's timer at 5.
    EXPECT_FLOAT_EQ(data.levelTimer, 5.0f);
}

TEST_F(ProgressBindingsTest, TheShownCheckpointMovesToTheGroundWithItsFarViewAndBody)
{
    PhKinematicBody body;
    auto* checkpoint = new CPGameObject("checkpoint");
    // The owner deletes the checkpoint tree at scope end. ForgetShown is declared after it, so it
    // is destroyed first and clears the level's pointer before the checkpoint goes.
    TreeOwner owner{checkpoint};
    // The level lets go of the checkpoint before it is deleted.
    struct ForgetShown {
        std::unique_ptr<CPLevel>& level;
        ~ForgetShown()
        {
            if (level)
                level->shownCheckpoint = CPObjectPtr();
        }
    } forget{level};
    auto* farView = new CPGameObject("checkpoint_far");
    checkpoint->AddLod(CPObjectPtr(checkpoint), 0);
    // The far view is a second level of detail, at 100, so the test can show that moving the
    // checkpoint moves it too.
    checkpoint->AddLod(CPObjectPtr(farView), 100);
    checkpoint->SetBoundingBox(CPBoundingBox(Vector3{}, Vector3{1, 1, 1}));
    auto* physics = new CPPhysicData(checkpoint);
    // The physic data carries the kinematic body whose position the move must also set.
    physics->SetKinematicBody(&body);
    checkpoint->Parts().SetPhysicData(CPObjectPtr(physics));
    checkpoint->SetPosition(Vector3{1, 2, 3});
    checkpoint->UpdateBounds();

    // Nothing is shown yet: nothing moves.
    Do("ChangeCheckpointPosition(40, 50)");
    EXPECT_FLOAT_EQ(checkpoint->GetPosition().x, 1.0f);

    level->shownCheckpoint = CPObjectPtr(checkpoint);
    struct Case {
        const char* arguments;
        Vector3 position;
    } cases[] = {
        {"40, -50", {40, -50, 0}},
        {"'7.5', 2", {7.5f, 2, 0}},
        {"nil, {}", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Each case starts from the same place, so a case that moved nothing would fail.
        checkpoint->SetPosition(Vector3{1, 2, 3});
        checkpoint->UpdateBounds();
        Do(std::string("ChangeCheckpointPosition(") + c.arguments + ")");
        for (const CPGameObject* moved : {checkpoint, farView}) {
            EXPECT_FLOAT_EQ(moved->GetPosition().x, c.position.x) << c.arguments;
            EXPECT_FLOAT_EQ(moved->GetPosition().y, c.position.y) << c.arguments;
            EXPECT_FLOAT_EQ(moved->GetPosition().z, 0.0f) << c.arguments;
        }
        EXPECT_FLOAT_EQ(body.position.x, c.position.x) << c.arguments;
        EXPECT_FLOAT_EQ(body.position.z, 0.0f) << c.arguments;
        // The bounds follow: the box's centre is the new place.
        EXPECT_FLOAT_EQ(checkpoint->Placement().GetOwnBox().centre.x, c.position.x) << c.arguments;
    }

    level.reset(); // no level: nothing to move, no error
    Do("ChangeCheckpointPosition(1, 1)");
    // The last case left x at 0; with no level, the call leaves it there.
    EXPECT_FLOAT_EQ(checkpoint->GetPosition().x, 0.0f);
}

TEST_F(ProgressBindingsTest, ScoreTableAnswersAreFixed)
{
    // In these calls AddScore and GetAICount answer with their last argument. With none, AddScore
    // gives a function value, and the others give fixed answers.
    EXPECT_EQ(Results("AddScore(5)"), "5");
    EXPECT_EQ(Results("AddScore(5, 'last')"), "last");
    EXPECT_EQ(Results("type(AddScore()), type(GetAICount())"), "function,function");
    EXPECT_EQ(Results("IsInTable(3), GetScoreLine(1)"), "false,,0");
    EXPECT_EQ(Results("SetScoreLine('x', 1, 2)"), "");
    EXPECT_EQ(Results("GetAICount(1, 2, 9)"), "9");
}

TEST_F(ProgressBindingsTest, PlayerNameOfACarObjectAndOfNoObject)
{
    SetGlobal("car", player);
    // The car object gives its own name; an explicit nil or a number gives the empty string,
    // unlike a call with no argument.
    EXPECT_EQ(Results("GetPlayerName(car), GetPlayerName(nil), GetPlayerName(5)"), "PLAYER,,");
    data.playerName = "Mia";
    data.profileName = "prof";
    EXPECT_EQ(Results("GetPlayerName(), GetProfileName()"), "Mia,prof");
}

TEST_F(ProgressBindingsTest, ClockAndSettingsReadings)
{
    GetGameClock().gameTime = 12.25;
    GetGameSettings().screenWidth = 800;
    GetGameSettings().weather = 0;
    // A weather setting of 0 reads as false; the last two lines give the global settings 640 and 1
    // again.
    EXPECT_EQ(Results("GetFullTime(), GetCurrentResolution(), IsWeather()"), "12.25,800,false");
    GetGameSettings().screenWidth = 640;
    GetGameSettings().weather = 1;
}

// The demo switch is what the next level load reads; Lua's truth decides,
// so 0 switches it on as any value but false and nil does.
TEST_F(ProgressBindingsTest, DemoSwitchFollowsLuaTruth)
{
    struct Case {
        const char* argument;
        std::int32_t demo;
    };
    // An empty argument passes nothing, which counts as nil; demo starts at 7 each case, so every
    // case shows a write.
    const Case cases[] = {{"true", 1}, {"false", 0}, {"0", 1}, {"nil", 0}, {"", 0}};
    for (const Case& c : cases) {
        GetGameSettings().demo = 7;
        Do(std::string("SetDemoMode(") + c.argument + ")");
        EXPECT_EQ(GetGameSettings().demo, c.demo) << c.argument;
    }
    // Demo is a global setting read by the next level load, so it is left off.
    GetGameSettings().demo = 0;
}
