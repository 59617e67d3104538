// The recorded playthrough of the menus (scripts/play/menus.input) played
// through the game host step by step, checking at each stage what the
// player meets: the profile named by typing, the options' key and settings
// taken and written, the race started by the keys, held by the pause and
// its options, quit from the pause only after asking, and the game left.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "core/GameSettings.h"
#include "core/Singletons.h"
#include "game/GameData.h"
#include "interface/InputManager.h"
#include "script/ScriptHost.h"
#include "support/SampleHost.h"

namespace {

constexpr int kWKey = 0x11;
constexpr int kUpKey = 0xC8;

class PlayMenus : public SampleHostTest {
  protected:
    void SetUp() override { MakeHost(PlaythroughOptions("menus.input")); }

    double Script(const char* chunk)
    {
        lua_State* L = host->GetScriptHost().GetState();
        const int top = lua_gettop(L);
        double value = NAN;
        if (luaL_dostring(L, chunk) == 0 && lua_isnumber(L, -1))
            value = lua_tonumber(L, -1);
        lua_settop(L, top);
        return value;
    }

    double RaceClock() { return Script("return RequireScript('game.lua').raceClock()"); }
};

} // namespace

TEST_F(PlayMenus, TheRecordedMenusOptionsAndPausePlayAsAPlayerMeetsThem)
{
    // The name typed on the profile screen is the new profile's.
    ASSERT_TRUE(RunTo(170));
    CPGameData saved;
    ASSERT_TRUE(saved.LoadSave("save0.sav"));
    EXPECT_EQ(saved.profileName, "ACE");

    // The options: W accelerates in place of Up, from the file as well;
    // Escape kept the brake's key; each setting stepped once.
    ASSERT_TRUE(RunTo(600));
    const CPInputManager& input = *GetInputManager();
    EXPECT_EQ(input.GetKeyboardAction(kWKey).actionText, "accelerate");
    EXPECT_FALSE(input.GetKeyboardAction(kUpKey).defined);
    const std::string actions = data.Read("Actions.cfg");
    EXPECT_EQ(actions.substr(0, actions.find('\n') + 1), "accelerate;Accelerate;W;false\r\n");
    EXPECT_NE(actions.find("brake;Brake;Down;false"), std::string::npos) << actions;
    EXPECT_EQ(GetGameSettings().soundVolume, 1.0f);
    EXPECT_EQ(GetGameSettings().musicVolume, 0.75f);
    EXPECT_EQ(Script("return GetDifficulty() and 1 or 0"), 1.0) << "difficulty was not stepped to Hard";
    EXPECT_EQ(host->GetLevel(), nullptr);

    // Down and Return started the race.
    ASSERT_TRUE(RunTo(700));
    ASSERT_NE(host->GetLevel(), nullptr) << "the keys did not start the race";
    EXPECT_EQ(ActiveScreenWith("resume"), nullptr);

    // Escape held it; neither the pause nor its options let the clock run.
    ASSERT_TRUE(RunTo(900));
    ASSERT_NE(ActiveScreenWith("resume"), nullptr) << "Escape did not pause the race";
    const double held = RaceClock();
    ASSERT_TRUE(RunTo(1040));
    EXPECT_NE(ActiveScreenWith("action1"), nullptr) << "the pause's Options did not open the options";
    EXPECT_EQ(RaceClock(), held);
    ASSERT_TRUE(RunTo(1100));
    EXPECT_NE(ActiveScreenWith("resume"), nullptr) << "Escape in the options did not go back to the pause";
    EXPECT_EQ(RaceClock(), held);

    // Resume: the clock runs on from where it stood.
    ASSERT_TRUE(RunTo(1240));
    EXPECT_EQ(ActiveScreenWith("resume"), nullptr);
    EXPECT_NEAR(RaceClock() - held, (1240 - 1122) / 60.0, 0.1);

    // Quit asks first; No goes back to the pause, still in the race.
    ASSERT_TRUE(RunTo(1330));
    EXPECT_NE(ActiveScreenWith("yes"), nullptr) << "Quit did not ask first";
    ASSERT_TRUE(RunTo(1360));
    EXPECT_NE(ActiveScreenWith("resume"), nullptr);
    EXPECT_NE(host->GetLevel(), nullptr);
    // Yes leaves the race for the menu.
    ASSERT_TRUE(RunTo(1460));
    EXPECT_EQ(host->GetLevel(), nullptr) << "Yes did not leave the race";
    EXPECT_NE(ActiveScreenWith("start"), nullptr);

    // Exit ends the game.
    EXPECT_FALSE(RunTo(1600));
    EXPECT_TRUE(host->IsQuitAsked());
}
