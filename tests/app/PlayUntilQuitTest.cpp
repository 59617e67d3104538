// A player's run of the sample game: it goes on until the player quits
// (the menu's EXIT, Escape on the menu, closing the window), the results
// wait for CONTINUE, Escape in a race holds it on a pause, and a click or
// key made between two frames counts.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/SampleHost.h"

#include <lua.hpp>

#include "Sound/NSound.h"
#include "Sound/PMusic.h"
#include "app/GameHost.h"
#include "core/Singletons.h"
#include "game/GameData.h"
#include "script/ScriptHost.h"
#include "game/Level.h"
#include "interface/Button.h"
#include "interface/Interface.h"
#include "platform/Dialog.h"
#include "platform/HeadlessInputDevice.h"

namespace {

// Scan code of the Escape key.
constexpr int kEscape = 0x01;
constexpr int kDown = 0xD0;
constexpr int kReturn = 0x1C;
// On the 640 x 480 screen: the main menu's START, PROFILE and EXIT and the
// results' CONTINUE.
constexpr float kStartX = 320, kStartY = 180;
constexpr float kProfileX = 320, kProfileY = 240;
constexpr float kExitX = 320, kExitY = 360;
constexpr float kContinueX = 186, kContinueY = 450;
// The pause's RESUME and QUIT TO MENU, and the question's YES and NO.
constexpr float kResumeX = 320, kResumeY = 180;
constexpr float kOptionsX = 320, kOptionsY = 240;
constexpr float kQuitX = 320, kQuitY = 300;
constexpr float kYesX = 320, kYesY = 210;
constexpr float kNoX = 320, kNoY = 270;

class PlayUntilQuit : public SampleHostTest {
  protected:
    void SetUp() override
    {
        SampleHostTest::SetUp();
        GameHost::Options options = FrameOptions();
        options.untilQuit = true;
        MakeHost(options);
        input = host->GetHeadlessInput();
    }

    // From the menu into the race.
    void StartRace()
    {
        ASSERT_TRUE(Frames(5));
        ASSERT_NE(ActiveScreenWith("start"), nullptr) << "the main menu is not shown";
        QuickClick(kStartX, kStartY);
        ASSERT_TRUE(Frames(2));
        ASSERT_NE(host->GetLevel(), nullptr) << "a click between two frames did not start the race";
    }

    // A number a line of the game's scripts gives back.
    double ScriptNumber(const char* chunk)
    {
        lua_State* L = host->GetScriptHost().GetState();
        const int top = lua_gettop(L);
        double value = -1.0;
        if (luaL_dostring(L, chunk) == 0 && lua_isnumber(L, -1))
            value = lua_tonumber(L, -1);
        lua_settop(L, top);
        return value;
    }

    platform::HeadlessInputDevice* input = nullptr;
};

} // namespace

TEST_F(PlayUntilQuit, TheResultsWaitForContinueLongAfterTheFinish)
{
    StartRace();
    int frames = 0;
    while (!ActiveScreenWith("continue") && frames < GameHost::kRaceFrames) {
        ASSERT_TRUE(Frames(1));
        ++frames;
    }
    ASSERT_NE(ActiveScreenWith("continue"), nullptr) << "the race never showed its results";
    // Half a minute of game time on the results, with the race long over:
    // the run goes on and the results stay.
    ASSERT_TRUE(Frames(30 * 60)) << "the run ended by itself after the race";
    // The game has decided the race; the table may still wait for a
    // straggler, which is no reason for the results to go.
    ASSERT_NE(host->GetLevel(), nullptr);
    EXPECT_TRUE(host->GetLevel()->race.raceDecided);
    EXPECT_NE(ActiveScreenWith("continue"), nullptr) << "the results went away by themselves";
    EXPECT_FALSE(host->IsQuitAsked());

    QuickClick(kContinueX, kContinueY);
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(ActiveScreenWith("continue"), nullptr);
    EXPECT_NE(host->GetLevel(), nullptr) << "CONTINUE did not go on to the next circuit";
    EXPECT_FALSE(host->GetRaceWatch().IsOver()) << "the next race did not start";
    EXPECT_TRUE(Frames(60)) << "the next race does not end the run either";
}

// What a held race must keep still: its clock (the scripts' and the
// game's), where the player's car and a rival stand, and every sound.
struct RaceMoment {
    double clock = 0.0;
    float gameTimer = 0.0f;
    Vector3 player;
    Vector3 rival;
    int soundsPlaying = 0;
    bool musicPlaying = false;
};

bool SamePlace(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(PlayUntilQuit, EscapeHoldsTheRaceUntilResume)
{
    StartRace();
    ASSERT_TRUE(Frames(240));
    CPLevel* level = host->GetLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->GetPlayer(), nullptr);
    ASSERT_FALSE(level->GetOpponents().empty());
    const auto moment = [&] {
        RaceMoment now;
        now.clock = ScriptNumber("return RequireScript('game.lua').raceClock()");
        now.gameTimer = GetGameData()->levelTimer;
        now.player = level->GetPlayer()->GetPosition();
        now.rival = level->GetOpponents().front()->GetPosition();
        for (const CNSound* sound : CNSound::GetSoundList())
            now.soundsPlaying += sound->IsPlaying() ? 1 : 0;
        now.musicPlaying = GetMusicPlayer()->IsPlaying();
        return now;
    };
    const RaceMoment racing = moment();
    ASSERT_GT(racing.clock, 3.9);
    ASSERT_GT(racing.soundsPlaying, 0) << "the player's engine sounds in the race";
    ASSERT_TRUE(racing.musicPlaying);

    TapKey(kEscape);
    ASSERT_TRUE(Frames(2));
    ASSERT_NE(ActiveScreenWith("resume"), nullptr) << "Escape did not show the pause";
    EXPECT_EQ(host->GetLevel(), level) << "Escape left the race";
    for (const CPButton* button : ActiveScreenWith("resume")->GetButtons())
        EXPECT_TRUE(button->IsVisible()) << button->GetName();
    const RaceMoment held = moment();
    ASSERT_TRUE(Frames(3 * 60));
    const RaceMoment later = moment();
    EXPECT_EQ(later.clock, held.clock) << "the race's clock ran in the pause";
    EXPECT_EQ(later.gameTimer, held.gameTimer);
    EXPECT_TRUE(SamePlace(later.player, held.player)) << "the player's car moved in the pause";
    EXPECT_TRUE(SamePlace(later.rival, held.rival)) << "a rival moved in the pause";
    EXPECT_EQ(later.soundsPlaying, 0) << "sounds play in the pause";
    EXPECT_FALSE(later.musicPlaying);

    // The options opened from the pause hold the race too, and Escape
    // there goes back to the pause, still held.
    QuickClick(kOptionsX, kOptionsY);
    ASSERT_TRUE(Frames(2));
    ASSERT_NE(ActiveScreenWith("back"), nullptr) << "Options did not open the options screen";
    EXPECT_EQ(ActiveScreenWith("resume"), nullptr);
    ASSERT_TRUE(Frames(60));
    TapKey(kEscape);
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(ActiveScreenWith("back"), nullptr);
    ASSERT_NE(ActiveScreenWith("resume"), nullptr) << "Escape in the options did not go back to the pause";
    ASSERT_TRUE(Frames(60));
    const RaceMoment afterOptions = moment();
    EXPECT_EQ(afterOptions.clock, held.clock) << "the race's clock ran in the options";
    EXPECT_TRUE(SamePlace(afterOptions.player, held.player)) << "the player's car moved in the options";
    EXPECT_EQ(afterOptions.soundsPlaying, 0);

    // Resume, and a second later the race has gone on by that second.
    QuickClick(kResumeX, kResumeY);
    ASSERT_TRUE(Frames(60));
    EXPECT_EQ(ActiveScreenWith("resume"), nullptr);
    const RaceMoment resumed = moment();
    EXPECT_NEAR(resumed.clock - held.clock, 1.0, 0.05);
    EXPECT_GT(resumed.gameTimer, held.gameTimer);
    EXPECT_FALSE(SamePlace(resumed.player, held.player)) << "the player's car did not go on";
    EXPECT_FALSE(SamePlace(resumed.rival, held.rival)) << "the rival did not go on";
    EXPECT_GT(resumed.soundsPlaying, 0) << "the engine was not heard again";
    EXPECT_TRUE(resumed.musicPlaying);

    // Escape twice: held, and going on again.
    TapKey(kEscape);
    ASSERT_TRUE(Frames(2));
    ASSERT_NE(ActiveScreenWith("resume"), nullptr);
    TapKey(kEscape);
    ASSERT_TRUE(Frames(60));
    EXPECT_EQ(ActiveScreenWith("resume"), nullptr) << "a second Escape did not end the pause";
    EXPECT_GT(moment().clock, resumed.clock + 0.9);

    // The pause by the keys alone: with the mouse away, Down chooses the
    // first button, Resume, and Return presses it.
    input->MoveMouseTo(5, 5);
    TapKey(kEscape);
    ASSERT_TRUE(Frames(2));
    ASSERT_NE(ActiveScreenWith("resume"), nullptr);
    TapKey(kDown);
    ASSERT_TRUE(Frames(1));
    TapKey(kReturn);
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(ActiveScreenWith("resume"), nullptr) << "Return on the chosen Resume did not end the pause";
}

TEST_F(PlayUntilQuit, QuitFromThePauseAsksFirst)
{
    StartRace();
    ASSERT_TRUE(Frames(120));
    TapKey(kEscape);
    ASSERT_TRUE(Frames(2));
    ASSERT_NE(ActiveScreenWith("quit"), nullptr);

    // No keeps the race held.
    QuickClick(kQuitX, kQuitY);
    ASSERT_TRUE(Frames(2));
    ASSERT_NE(ActiveScreenWith("yes"), nullptr) << "Quit did not ask first";
    EXPECT_EQ(ActiveScreenWith("resume"), nullptr);
    QuickClick(kNoX, kNoY);
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(ActiveScreenWith("yes"), nullptr);
    ASSERT_NE(ActiveScreenWith("resume"), nullptr) << "No did not go back to the pause";
    ASSERT_NE(host->GetLevel(), nullptr);

    // Yes leaves the race for the menu, whose time runs again: the next
    // race is not held.
    QuickClick(kQuitX, kQuitY);
    ASSERT_TRUE(Frames(2));
    QuickClick(kYesX, kYesY);
    ASSERT_TRUE(Frames(2));
    EXPECT_EQ(host->GetLevel(), nullptr) << "Yes did not leave the race";
    EXPECT_NE(ActiveScreenWith("start"), nullptr);
    EXPECT_EQ(ActiveScreenWith("resume"), nullptr);
    EXPECT_FALSE(host->IsQuitAsked());
    StartRace();
    const double start = ScriptNumber("return RequireScript('game.lua').raceClock()");
    ASSERT_TRUE(Frames(60));
    EXPECT_NEAR(ScriptNumber("return RequireScript('game.lua').raceClock()") - start, 1.0, 0.05);
}

TEST_F(PlayUntilQuit, EscapeOnTheProfilesGoesBackToTheMenu)
{
    ASSERT_TRUE(Frames(5));
    QuickClick(kProfileX, kProfileY);
    ASSERT_TRUE(Frames(2));
    ASSERT_NE(ActiveScreenWith("slot1"), nullptr) << "the profiles are not shown";
    TapKey(kEscape);
    ASSERT_TRUE(Frames(2)) << "Escape on the profiles ended the run";
    EXPECT_EQ(ActiveScreenWith("slot1"), nullptr);
    EXPECT_NE(ActiveScreenWith("start"), nullptr) << "Escape did not lead back to the main menu";
}

TEST_F(PlayUntilQuit, EscapeOnTheMainMenuEndsTheRun)
{
    ASSERT_TRUE(Frames(5));
    ASSERT_NE(ActiveScreenWith("start"), nullptr);
    // Pressed and let go between two frames: the state never shows it held.
    TapKey(kEscape);
    EXPECT_FALSE(Frames(3)) << "Escape on the main menu did not end the run";
    EXPECT_TRUE(host->IsQuitAsked());
}

TEST_F(PlayUntilQuit, TheMenusExitEndsTheRun)
{
    ASSERT_TRUE(Frames(5));
    QuickClick(kExitX, kExitY);
    EXPECT_FALSE(Frames(3)) << "EXIT did not end the run";
    EXPECT_TRUE(host->IsQuitAsked());
}
