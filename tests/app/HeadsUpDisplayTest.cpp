// The sample game's heads-up display through the game host, as a player
// reads it: the place on the grid and the rule to win from the start, the
// weapon in hand and its rounds, and the health bar shrinking with a hit.
#include <string>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "app/GameHost.h"
#include "core/ObjectRegistry.h"
#include "core/Singletons.h"
#include "interface/Button.h"
#include "interface/Interface.h"
#include "interface/Window.h"
#include "platform/HeadlessInputDevice.h"
#include "script/ScriptHost.h"
#include "support/SampleHost.h"

namespace {

// The main menu's Start on the 640 x 480 screen.
constexpr float kStartX = 320, kStartY = 180;
// The scan codes Actions.cfg gives firing and the next weapon.
constexpr int kFireKey = 0x1D;
constexpr int kNextWeaponKey = 0x0F;

CPInterface* ActiveScreenWithText(const std::string& name)
{
    for (CPInterface* screen : CPInterface::GetInterfaceList())
        if (screen->IsScreenActive() && screen->FindText(name))
            return screen;
    return nullptr;
}

class HeadsUpDisplay : public SampleHostTest {
  protected:
    void SetUp() override
    {
        SampleHostTest::SetUp();
        GameHost::Options options = FrameOptions();
        options.autopilot = false;
        MakeHost(options);
        input = host->GetHeadlessInput();
        ASSERT_TRUE(Frames(5));
    }

    // From the menu into the race, the car first fitted as the chunk of
    // script says.
    void StartRace(const char* fitting = "")
    {
        lua_State* L = host->GetScriptHost().GetState();
        ASSERT_EQ(luaL_dostring(L, fitting), 0) << lua_tostring(L, -1);
        input->MoveMouseTo(kStartX, kStartY);
        ASSERT_TRUE(Frames(2));
        input->SetButton(0, true);
        input->SetButton(0, false);
        // The race starts in the frame of the click; its cars report in the
        // frame after.
        ASSERT_TRUE(Frames(2));
        hud = ActiveScreenWithText("rule");
        ASSERT_NE(hud, nullptr) << "the race's display is not shown";
    }

    std::string Text(const char* name) const
    {
        const auto* text = hud->FindText(name);
        return text ? text->text : std::string("<none>");
    }

    bool Shown(const char* window) const
    {
        const CPWindow* found = hud->FindWindow(window);
        return found && found->IsVisible();
    }

    float Width(const char* window) const
    {
        const CPWindow* found = hud->FindWindow(window);
        return found ? found->GetVertices()[1].position.x : -1.0f;
    }

    int RoundsShown() const
    {
        int rounds = 0;
        for (int i = 1; i <= 17; ++i)
            rounds += Shown(("bullet" + std::to_string(i)).c_str()) ? 1 : 0;
        return rounds;
    }

    void Hold(int scanCode, int frames)
    {
        input->SetKey(scanCode, true);
        Frames(frames);
        input->SetKey(scanCode, false);
        Frames(2);
    }

    platform::HeadlessInputDevice* input = nullptr;
    CPInterface* hud = nullptr;
};

} // namespace

// The player starts behind the opponents: the display says where, not the
// first place the unranked race would give, and says what wins.
TEST_F(HeadsUpDisplay, TheStartShowsTheGridPlaceAndTheRuleToWin)
{
    StartRace();
    EXPECT_EQ(Text("place"), "5th");
    EXPECT_EQ(Text("rule"), "Finish in the top 3");
    // Leaving the grid, the cars' progress is still 0 and the game's own
    // ranking puts the player first.
    Frames(150);
    EXPECT_NE(Text("place"), "1st");
    Frames(10 * 60);
    EXPECT_EQ(Text("rule"), "") << "the rule stays over the race";
}

TEST_F(HeadsUpDisplay, TheWeaponItsRoundsAndTheHealthFollowThePlay)
{
    // Rockets in the second slot, beside the gun the car starts with.
    StartRace("local game = RequireScript('game.lua')\n"
              "game.ensureProfile()\n"
              "local car = { GetCarInfo() }\n"
              "car[2] = 'rlauncher'\n"
              "SetCarInfo(unpack(car))\n"
              "CommitCarSettings()");
    EXPECT_TRUE(Shown("mgun")) << "the gun in hand is not shown bright";
    EXPECT_FALSE(Shown("mgun_off"));
    const int full = RoundsShown();
    EXPECT_GT(full, 0);

    Hold(kFireKey, 60);
    EXPECT_LT(RoundsShown(), full) << "firing leaves the rounds shown as they were";

    const float whole = Width("damage_bar");
    EXPECT_FLOAT_EQ(whole, 200.0f);
    // A hit as the race hands it on to the player's car: in the normal
    // game, which weighs it by half, half the health of a car without
    // armour.
    GetObjectRegistry()->SendCommandByName("jeep", "damage", "240");
    Frames(2);
    EXPECT_FLOAT_EQ(Width("damage_bar"), 100.0f);

    EXPECT_TRUE(Shown("rlauncher_off")) << "the rockets in the second slot are not shown";
    Hold(kNextWeaponKey, 2);
    EXPECT_TRUE(Shown("rlauncher")) << "the next weapon is not shown in hand";
    EXPECT_TRUE(Shown("mgun_off"));
    EXPECT_FALSE(Shown("mgun"));
}
