// The sample game's options screen through the game host, as a player uses
// it with the mouse and the keyboard: a key rebound by a click and a key
// press drives the car at once and is read back at the next start; the
// volumes it sets reach what the sound device plays; a screen that opens it
// gets control back.
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "Sound/NSound.h"
#include "Sound/PMusic.h"
#include "Sound/VolumeLaw.h"
#include "app/GameHost.h"
#include "core/GameSettings.h"
#include "core/Singletons.h"
#include "game/Car.h"
#include "game/Level.h"
#include "game/Player.h"
#include "interface/Button.h"
#include "interface/Interface.h"
#include "interface/InputManager.h"
#include "platform/HeadlessInputDevice.h"
#include "platform/MediaGraph.h"
#include "platform/SoundBuffer.h"
#include "script/ScriptHost.h"
#include "support/SampleHost.h"

namespace {

constexpr int kEscapeKey = 0x01;
constexpr int kWKey = 0x11;
constexpr int kUpKey = 0xC8;
constexpr int kDownKey = 0xD0;

// Centres of the buttons on the 640 x 480 screen, where the screens' 1024
// x 768 layout stands centred.
struct Point {
    float x, y;
};
constexpr Point kStart{320, 180};
constexpr Point kOptions{320, 420};
constexpr Point kBack{320, 440};
constexpr Point kAccelerate{200, 58}; // the first action of Actions.cfg
constexpr Point kBrake{200, 86};      // the second
constexpr Point kSound{490, 58};
constexpr Point kMusic{490, 86};

float Distance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class OptionsScreen : public SampleHostTest {
  protected:
    void SetUp() override
    {
        SampleHostTest::SetUp();
        Start();
    }

    void Start()
    {
        GameHost::Options options = FrameOptions();
        options.autopilot = false;
        MakeHost(options);
        Frames(5);
    }

    void Click(Point at) { SlowClick(at.x, at.y); }

    void PressKey(int scanCode)
    {
        host->GetHeadlessInput()->SetKey(scanCode, true);
        Frames(2);
        host->GetHeadlessInput()->SetKey(scanCode, false);
        Frames(2);
    }

    // How far the player's car goes while the key is held.
    float DriveWith(int scanCode, int frames)
    {
        const CPGameObject* player = GetCurrentLevel()->GetPlayer();
        const Vector3 from = player->GetPosition();
        host->GetHeadlessInput()->SetKey(scanCode, true);
        Frames(frames);
        host->GetHeadlessInput()->SetKey(scanCode, false);
        return Distance(from, player->GetPosition());
    }

    std::string ScreenText(CPInterface* screen, const std::string& name)
    {
        const auto* text = screen ? screen->FindText(name) : nullptr;
        return text ? text->text : "<no text " + name + ">";
    }
};

} // namespace

TEST_F(OptionsScreen, AKeyReboundByClickAndKeyDrivesTheCarAndIsReadAtTheNextStart)
{
    Click(kOptions);
    CPInterface* options = ActiveScreenWith("action1");
    ASSERT_NE(options, nullptr) << "Options does not open the options screen";
    EXPECT_EQ(ScreenText(options, "action1_text"), "Accelerate  Up");

    Click(kAccelerate);
    PressKey(kWKey);
    EXPECT_EQ(ScreenText(options, "action1_text"), "Accelerate  W");
    const CPInputManager& input = *GetInputManager();
    EXPECT_EQ(input.GetKeyboardAction(kWKey).actionText, "accelerate");
    EXPECT_FALSE(input.GetKeyboardAction(kUpKey).defined) << "Up still accelerates";
    const std::string saved = data.Read("Actions.cfg");
    EXPECT_EQ(saved.substr(0, saved.find('\n') + 1), "accelerate;Accelerate;W;false\r\n");

    // Escape, when a key is asked for, keeps the old one and stays on the
    // screen rather than leaving it.
    Click(kBrake);
    PressKey(kEscapeKey);
    EXPECT_EQ(ActiveScreenWith("action1"), options);
    EXPECT_EQ(ScreenText(options, "action2_text"), "Brake  Down");
    EXPECT_EQ(input.GetKeyboardAction(kDownKey).actionText, "brake");

    // A click elsewhere ends the wait as well: the Escape after it is the
    // menu's key again, which leaves the screen.
    Click(kBrake);
    Click(kSound);
    PressKey(kEscapeKey);
    EXPECT_EQ(input.GetKeyboardAction(kEscapeKey).actionText, "menu");
    ASSERT_NE(ActiveScreenWith("start"), nullptr) << "Escape does not return to the main menu";
    Click(kStart);
    ASSERT_NE(GetCurrentLevel(), nullptr) << "Start does not begin the race";
    Frames(10);
    EXPECT_LT(DriveWith(kUpKey, 90), 0.5f) << "the old key still drives the car";
    EXPECT_GT(DriveWith(kWKey, 90), 5.0f) << "the new key does not drive the car";

    host.reset();
    Start();
    EXPECT_EQ(GetInputManager()->GetKeyboardAction(kWKey).actionText, "accelerate");
    EXPECT_FALSE(GetInputManager()->GetKeyboardAction(kUpKey).defined);
}

TEST_F(OptionsScreen, TheVolumesSetReachTheSoundsAndTheMusicPlayed)
{
    // The sample's own mix, which its start script sets.
    ASSERT_EQ(GetGameSettings().soundVolume, 0.8f);
    ASSERT_EQ(GetGameSettings().musicVolume, 0.4f);
    Click(kOptions);
    CPInterface* options = ActiveScreenWith("action1");
    ASSERT_NE(options, nullptr);
    // Up to the next quarter, and from full back round to none.
    Click(kSound);
    EXPECT_EQ(ScreenText(options, "sound_text"), "Sound 100%");
    Click(kSound);
    EXPECT_EQ(ScreenText(options, "sound_text"), "Sound 0%");
    Click(kSound);
    Click(kMusic);
    EXPECT_EQ(ScreenText(options, "sound_text"), "Sound 25%");
    EXPECT_EQ(ScreenText(options, "music_text"), "Music 75%");

    // The menu's music plays on at the new volume.
    const CPMusic* music = GetMusicPlayer();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->GetAudio(), nullptr) << "no music plays under the menu";
    std::int32_t musicVolume = 0;
    music->GetAudio()->GetVolume(&musicVolume);
    EXPECT_EQ(musicVolume, VolumeToAttenuation(0.75f));
    ASSERT_NE(VolumeToAttenuation(0.75f), VolumeToAttenuation(0.4f));

    // The race's sounds start at it.
    Click(kBack);
    Click(kStart);
    ASSERT_NE(GetCurrentLevel(), nullptr);
    Frames(10);
    auto* player = dynamic_cast<CPPlayer*>(GetCurrentLevel()->GetPlayer());
    ASSERT_NE(player, nullptr);
    const CNSound* engine = player->GetCar()->Sounds().Get(CPCarSounds::kEngineSound);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(engine->GetBuffer(), nullptr);
    std::int32_t engineVolume = 0;
    engine->GetBuffer()->GetVolume(&engineVolume);
    EXPECT_EQ(engineVolume, VolumeToAttenuation(0.25f));
    EXPECT_EQ(GetGameSettings().soundVolume, 0.25f);
}

// Another screen (a race's pause) opens the options with a callback; Back
// hands control back to it, in the state it was in, instead of going to the
// main menu.
TEST_F(OptionsScreen, BackReturnsToTheScreenThatOpenedIt)
{
    lua_State* L = host->GetScriptHost().GetState();
    ASSERT_EQ(luaL_dostring(L, "local game = RequireScript('game.lua')\n"
                               "game.setState('paused')\n"
                               "game.openOptions(function() returnedIn = game.state end)"),
              0)
        << lua_tostring(L, -1);
    Frames(2);
    ASSERT_NE(ActiveScreenWith("action1"), nullptr);
    Click(kBack);
    lua_getglobal(L, "returnedIn");
    EXPECT_STREQ(lua_tostring(L, -1), "paused");
    lua_pop(L, 1);
    EXPECT_EQ(ActiveScreenWith("action1"), nullptr) << "the options screen stays after Back";
    EXPECT_EQ(ActiveScreenWith("start"), nullptr) << "Back went to the main menu";
}
