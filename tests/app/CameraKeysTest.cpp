// The recorded playthrough scripts/play/cameras.input on the real host: in
// the race C steps the camera from behind the car to close behind it, to
// its bonnet and back, the chasing ones with their fields of view, and V lets the
// camera circle the car and brings it back behind; V from the bonnet first
// puts the camera behind the car. Checked where the player sees it: the
// eye's place about the car and the lens.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "Render/PerspectiveCamera.h"
#include "core/Singletons.h"
#include "game/Camera.h"
#include "game/Level.h"
#include "game/RaceFrame.h"
#include "interface/Interface.h"
#include "platform/VectorMath.h"
#include "support/SampleHost.h"

namespace {

constexpr float kPi = 3.14159265f;

// Where the eye stands about the player's car: how far away on the ground
// and at which angle from straight ahead (0 ahead, pi behind).
struct EyePlace {
    float distance = 0.0f;
    float angle = 0.0f;
};

class CameraKeys : public SampleHostTest {
  protected:
    void SetUp() override { MakeHost(PlaythroughOptions("cameras.input", false)); }

    CPLevel& Level()
    {
        CPLevel* level = GetCurrentLevel();
        EXPECT_NE(level, nullptr);
        return *level;
    }

    CPCamera& Camera()
    {
        auto* camera = Level().GetCamera().As<CPCamera>();
        EXPECT_NE(camera, nullptr);
        return *camera;
    }

    EyePlace Eye()
    {
        const CPGameObject& car = *Level().GetPlayer();
        const Vector3 eye = Camera().GetMainCamera()->Eye();
        const Vector3 forward = race::Forward(car);
        Vector3 away = eye - car.GetPosition();
        away.z = 0.0f;
        EyePlace place;
        place.distance = std::sqrt(away.x * away.x + away.y * away.y);
        const float flatForward = std::sqrt(forward.x * forward.x + forward.y * forward.y);
        if (place.distance > 0.0f && flatForward > 0.0f)
            place.angle = std::acos(std::clamp(
                (away.x * forward.x + away.y * forward.y) / (place.distance * flatForward), -1.0f, 1.0f));
        return place;
    }
};

TEST_F(CameraKeys, CStepsThePresetsAndVCirclesTheCar)
{
    // Behind the car, some metres back, at the preset's lens.
    ASSERT_TRUE(RunTo(590));
    EXPECT_EQ(Level().view.cameraPreset, 0);
    EXPECT_EQ(Level().view.cameraView, 0);
    const EyePlace behind = Eye();
    EXPECT_GT(behind.distance, 5.0f);
    EXPECT_GT(behind.angle, kPi * 0.75f);

    // Each C: the preset, its lens and its name at once; a moment later
    // the eye where the preset puts it: close is nearer than behind, the
    // bonnet's eye is on the car itself, and behind is back.
    ASSERT_TRUE(RunTo(610));
    EXPECT_EQ(Level().view.cameraPreset, 1);
    EXPECT_FLOAT_EQ(Camera().targetFov, 70.0f);
    EXPECT_EQ(ActiveScreenText("message"), "Camera: close");
    ASSERT_TRUE(RunTo(890));
    const EyePlace close = Eye();
    EXPECT_LT(close.distance, behind.distance - 1.0f);
    EXPECT_GT(close.angle, kPi * 0.75f);
    EXPECT_NEAR(Camera().GetMainCamera()->FieldOfView(), 70.0f * kPi / 180.0f, 0.02f);

    ASSERT_TRUE(RunTo(910));
    EXPECT_EQ(Level().view.cameraPreset, 2);
    EXPECT_EQ(ActiveScreenText("message"), "Camera: bonnet");
    ASSERT_TRUE(RunTo(1190));
    EXPECT_LT(Eye().distance, 1.5f);

    ASSERT_TRUE(RunTo(1210));
    EXPECT_EQ(Level().view.cameraPreset, 0);
    EXPECT_FLOAT_EQ(Camera().targetFov, 65.0f);
    EXPECT_EQ(ActiveScreenText("message"), "Camera: behind");
    ASSERT_TRUE(RunTo(1490));
    EXPECT_NEAR(Eye().distance, behind.distance, 1.5f);
    EXPECT_GT(Eye().angle, kPi * 0.75f);
    EXPECT_NEAR(Camera().GetMainCamera()->FieldOfView(), 65.0f * kPi / 180.0f, 0.02f);

    // V: the eye goes round the car, whichever way the car turns.
    ASSERT_TRUE(RunTo(1510));
    EXPECT_EQ(Level().view.cameraView, 1);
    EXPECT_EQ(ActiveScreenText("message"), "Camera: orbit");
    float least = kPi;
    float most = 0.0f;
    for (int frame = 1520; frame <= 1790; frame += 10) {
        ASSERT_TRUE(RunTo(frame));
        least = std::min(least, Eye().angle);
        most = std::max(most, Eye().angle);
    }
    EXPECT_GT(most - least, 1.0f) << "the camera does not circle the car";
    // V again: behind the car.
    ASSERT_TRUE(RunTo(1900));
    EXPECT_EQ(Level().view.cameraView, 0);
    EXPECT_GT(Eye().angle, kPi * 0.75f);

    // From the bonnet, V first puts the camera behind the car.
    ASSERT_TRUE(RunTo(2050));
    EXPECT_EQ(Level().view.cameraPreset, 2);
    ASSERT_TRUE(RunTo(2110));
    EXPECT_EQ(Level().view.cameraPreset, 0);
    EXPECT_EQ(Level().view.cameraView, 1);
}

} // namespace
