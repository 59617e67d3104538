// The recorded playthrough scripts/play/demo.input on the real host: the
// main menu left alone starts a demo race that the computer drives with
// the engine's demo cameras, the player's car too, under a line that says how to leave it; a key
// ends the first demo and a click the second, each time back on the menu
// with the level gone; the player's own race after them is no demo.
#include <string>

#include <gtest/gtest.h>

#include "core/GameSettings.h"
#include "core/Singletons.h"
#include "game/Level.h"
#include "interface/Interface.h"
#include "platform/VectorMath.h"
#include "support/SampleHost.h"

namespace {

// The menu waits this long, at 60 frames a second, before its demo.
constexpr int kIdleFrames = 40 * 60;

class DemoMode : public SampleHostTest {
  protected:
    void SetUp() override
    {
        GameHost::Options options = PlaythroughOptions("demo.input");
        // The demo's cars are the computer's without the autopilot.
        options.autopilot = false;
        MakeHost(options);
    }

    // Checks the demo runs: its level in demo mode, its screen up, and the
    // cars under way.
    void ExpectDemo()
    {
        CPLevel* level = GetCurrentLevel();
        ASSERT_NE(level, nullptr) << "no demo started";
        EXPECT_TRUE(level->demoMode);
        EXPECT_FALSE(level->recordMode);
        CPInterface* screen = ActiveScreenWith("leave");
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->FindText("title"), nullptr);
        EXPECT_EQ(screen->FindText("title")->text, "DEMO  press a key or click to play");
        EXPECT_EQ(ActiveScreenWith("start"), nullptr);
        ASSERT_FALSE(level->GetOpponents().empty());
    }

    void ExpectMenuBack()
    {
        EXPECT_EQ(GetCurrentLevel(), nullptr);
        EXPECT_NE(ActiveScreenWith("start"), nullptr);
        EXPECT_EQ(ActiveScreenWith("leave"), nullptr);
        EXPECT_EQ(GetGameSettings().demo, 0);
    }
};

TEST_F(DemoMode, AnIdleMenuPlaysADemoThatAKeyOrAClickEnds)
{
    ASSERT_TRUE(RunTo(kIdleFrames - 60));
    EXPECT_EQ(GetCurrentLevel(), nullptr) << "the demo started early";
    EXPECT_NE(ActiveScreenWith("start"), nullptr);

    ASSERT_TRUE(RunTo(kIdleFrames + 120));
    ExpectDemo();
    CPLevel* level = GetCurrentLevel();
    const Vector3 playerAtStart = level->GetPlayer()->GetPosition();
    const Vector3 rivalAtStart = level->GetOpponents()[0]->GetPosition();
    // The demo camera changes what it shows every second and a half.
    const std::int32_t presetBefore = level->view.cameraPreset;
    const std::int32_t viewBefore = level->view.cameraView;
    bool cameraChanged = false;
    for (int frame = kIdleFrames + 130; frame <= 2990; frame += 10) {
        ASSERT_TRUE(RunTo(frame));
        cameraChanged =
            cameraChanged || level->view.cameraPreset != presetBefore || level->view.cameraView != viewBefore;
    }
    EXPECT_TRUE(cameraChanged);
    const Vector3 rivalNow = level->GetOpponents()[0]->GetPosition();
    const Vector3 rivalMoved = rivalNow - rivalAtStart;
    EXPECT_GT(rivalMoved.x * rivalMoved.x + rivalMoved.y * rivalMoved.y, 100.0f) << "the rivals do not drive";
    const Vector3 playerMoved = level->GetPlayer()->GetPosition() - playerAtStart;
    EXPECT_GT(playerMoved.x * playerMoved.x + playerMoved.y * playerMoved.y, 100.0f)
        << "nobody drives the player's car";

    // Space: the menu is back and the level gone.
    ASSERT_TRUE(RunTo(3010));
    ExpectMenuBack();

    // Idle again, the second demo; a click away from any button ends it.
    ASSERT_TRUE(RunTo(3002 + kIdleFrames + 60));
    ExpectDemo();
    ASSERT_TRUE(RunTo(5620));
    ExpectMenuBack();

    // Start: the player's own race.
    ASSERT_TRUE(RunTo(5800));
    level = GetCurrentLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->demoMode);
    EXPECT_EQ(ActiveScreenWith("leave"), nullptr);
}

} // namespace
