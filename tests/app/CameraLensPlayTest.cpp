// The recorded playthrough scripts/play/camera-lens.input on the real
// host: the options opened from a held race show each camera view with the
// lens the car's description gives its preset, and the view chosen takes
// that lens.
#include <string>

#include <gtest/gtest.h>

#include "core/Singletons.h"
#include "game/Camera.h"
#include "game/Level.h"
#include "support/SampleHost.h"

namespace {

// The "fov" of the "camera" and "camera2" presets of
// Data\Descriptions\zil_130_.xml.
constexpr float kBehindLens = 65.0f, kCloseLens = 70.0f;

float TargetLens()
{
    const CPLevel* level = GetCurrentLevel();
    const auto* camera = level ? level->GetCamera().As<CPCamera>() : nullptr;
    return camera ? camera->targetFov : -1.0f;
}

class CameraLensPlay : public SampleHostTest {
  protected:
    void SetUp() override { MakeHost(PlaythroughOptions("camera-lens.input")); }
};

TEST_F(CameraLensPlay, TheOptionsShowEachViewsLensAndTheViewTakesIt)
{
    ASSERT_TRUE(RunTo(400));
    ASSERT_NE(ActiveScreenWith("camera"), nullptr) << "the options are not open";
    EXPECT_EQ(ActiveScreenText("camera_text"), "Camera 1  lens 65");
    EXPECT_EQ(TargetLens(), kBehindLens);

    ASSERT_TRUE(RunTo(440));
    EXPECT_EQ(ActiveScreenText("camera_text"), "Camera 2  lens 70");
    EXPECT_EQ(TargetLens(), kCloseLens);

    ASSERT_TRUE(RunTo(480));
    EXPECT_EQ(ActiveScreenText("camera_text"), "Camera 3");

    ASSERT_TRUE(RunTo(520));
    EXPECT_EQ(ActiveScreenText("camera_text"), "Camera 1  lens 65");
    EXPECT_EQ(TargetLens(), kBehindLens);

    // Back and Resume: the race runs on with the view chosen.
    ASSERT_TRUE(RunTo(700));
    EXPECT_EQ(GetCurrentLevel()->view.cameraPreset, 0);
}

} // namespace
