// The recorded playthrough scripts/play/mouse-only.input on the real host:
// a whole game by the mouse alone. A profile is made without a typed name,
// a key is rebound, the volumes go down by their "-" and up by their row,
// the circuit is picked and raced, the race's pause shows the cursor at the
// pointer and resumes on a click there, the race is quit through the pause
// and the game left by Exit.
#include <string>

#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/GameSettings.h"
#include "interface/Interface.h"
#include "support/SampleHost.h"

namespace {

// Frames of the recording: Options closed, the pause up, the click on
// Resume, and past the Exit.
constexpr int kOptionsDone = 390;
constexpr int kPaused = 830;
constexpr int kResumed = 900;
constexpr int kExited = 1300;

class MouseOnlyPlay : public SampleHostTest {};

TEST_F(MouseOnlyPlay, AWholeGameByTheMouse)
{
    MakeHost(PlaythroughOptions("mouse-only.input"));

    ASSERT_TRUE(RunTo(kOptionsDone));
    EXPECT_EQ(GetGameSettings().soundVolume, 0.5f);
    EXPECT_EQ(GetGameSettings().musicVolume, 0.5f);
    EXPECT_NE(data.Read("Actions.cfg").find("accelerate;Accelerate;W;"), std::string::npos)
        << data.Read("Actions.cfg");
    EXPECT_EQ(ActiveScreenText("profile_name").find("Driver1") != std::string::npos, true)
        << ActiveScreenText("profile_name");

    // Paused with the pointer where Start was clicked: the cursor is drawn
    // there, on Resume, and nothing is chosen by it.
    ASSERT_TRUE(RunTo(kPaused));
    CPInterface* pause = ActiveScreenWith("resume");
    ASSERT_NE(pause, nullptr) << "the race is not paused";
    ASSERT_NE(pause->GetCursorObject(), nullptr);
    const Vector3& cursor = pause->GetCursorObject()->GetPosition();
    EXPECT_FLOAT_EQ(cursor.x, 320.0f);
    EXPECT_FLOAT_EQ(cursor.y, 180.0f);
    EXPECT_EQ(pause->GetHovered(), nullptr);

    // The click there, without a move, resumed the race.
    ASSERT_TRUE(RunTo(kResumed));
    EXPECT_EQ(ActiveScreenWith("resume"), nullptr);

    // Quit to menu, Yes, Exit.
    EXPECT_FALSE(RunTo(kExited)) << "Exit did not end the game";
    host.reset();
    const std::string config = data.Read("config.cfg");
    for (const char* line : {"SoundVolume = 0.5", "MusicVolume = 0.5"})
        EXPECT_NE(config.find(line), std::string::npos) << line << " is not in\n" << config;
}

} // namespace
