/*
 * Drives the race camera from the followed car and picks its views. A preset copies distance,
 * height and divisors from slotted arrays into the level's view state. FeedCamera turns that state
 * and the car's speed into follow targets, and UpdateCameraView sets yaw or a placed eye before
 * the camera updates. A demo mode swaps presets or views at random intervals, and the file also
 * culls the scene through the main view and places the sun's lens flare.
 */
#include <algorithm>
#include <cmath>

#include "Render/PRender.h"
#include "Render/PerspectiveCamera.h"
#include "Render/QuadTreeNode.h"
#include "DynamicSky/Skyscape.h"
#include "core/GameSettings.h"
#include "core/ObjectCast.h"
#include "game/Camera.h"
#include "game/GameImports.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/RaceCamera.h"
#include "game/RaceFrame.h"
#include "game/SceneBranches.h"
#include "interface/LensFlareInterface.h"
#include "platform/Math.h"
#include "platform/Random.h"

namespace {

// Seconds of summed dt between demo switches; the timer is zeroed, not reduced, so each interval's
// overshoot is dropped.
constexpr float kDemoSwitchTime = 1.5f;
// Orbit yaw is direction times viewTimer times this, so at a timer value of 10 the camera has
// turned 3 radians.
constexpr float kOrbitRate = 0.3f;
// The orbit view follows a point two thirds up the preset height, for example 3 for a height of
// 4.5.
constexpr float kOrbitHeightShare = 0.6666667f;
// About -15 degrees in radians, a low look down; -π/2 below looks straight down.
constexpr float kLowPitch = -0.2617994f;
constexpr float kTopPitch = -1.5707964f;
// Preset slots of the arrays kept in "camera2", "camera", "camera3" order.
constexpr std::size_t kCamera2 = 0;
constexpr std::size_t kCamera = 1;
constexpr std::size_t kCamera3 = 2;

CPCamera* GameCamera(const CPLevel& level) { return level.GetCamera().As<CPCamera>(); }

// Brings an angle into [0, 2π] by whole turns: -1 becomes about 5.283, 2π itself is kept, and a
// NaN passes through because both loops test false.
float WrapTurn(float angle)
{
    while (angle > race::kTwoPi)
        angle -= race::kTwoPi;
    while (angle < 0.0f)
        angle += race::kTwoPi;
    return angle;
}

// Drawing the current view changes nothing, so the orbit timer and direction carry on; a new view
// zeroes viewTimer, which restarts the orbit yaw from zero, and flips a coin for the orbit
// direction.
void PickDemoView(CPLevel& level, CPCamera* camera)
{
    const std::int32_t view = platform::Rand() % 3;
    if (view == level.view.cameraView)
        return;
    level.view.cameraView = view;
    level.view.viewTimer = 0.0f;
    level.view.orbitDirection = platform::Rand() % 2 == 0 ? -1.0f : 1.0f;
    if (!camera)
        return;
    // View 1 keeps its yaw here because UpdateCameraView recomputes it from the timer.
    if (view == 0)
        camera->yaw = level.view.referenceHeading;
    else if (view == 2)
        camera->yaw = -race::kPi;
    camera->changed = true;
    // Rand() & 3 is zero for one value in four, so a quarter of new views get the low pitch and
    // the rest look straight down.
    camera->pitch = (platform::Rand() & 3) == 0 ? kLowPitch : kTopPitch;
}

} // namespace

// The preset is stored even outside 0 to 2, but then nothing else changes. Preset 1 reads slot
// kCamera2 and presets 0 and 2 share slot kCamera; only the blur centre has a slot per preset.
void CPLevel::SetCameraPreset(std::int32_t preset)
{
    view.cameraPreset = preset;
    if (preset < 0 || preset > 2)
        return;
    cameraTarget = GetPlayer();
    const std::size_t slot = preset == 1 ? kCamera2 : kCamera;
    view.cameraDistance = view.presetDistance[slot];
    view.cameraHeight = view.presetHeight[slot];
    view.angleDivisor = view.presetAngleDivisor[slot];
    view.distanceDivisor = view.presetDistanceDivisor[slot];
    view.currentAngle = preset == 1 ? view.camera2Angle : view.camera1Angle;

    CPCamera* camera = GameCamera(*this);
    if (camera)
        camera->behindView = preset == 2;
    if (GetGameSettings().motionBlur != 0) {
        if (CPRender* render = GetGameImports().render) {
            const std::size_t blurSlot = preset == 0 ? kCamera : (preset == 1 ? kCamera2 : kCamera3);
            render->GetGameValues().SetRadialBlurCenter(view.presetBlur[blurSlot]);
        }
    }
    // The behind view keeps its yaw, which UpdateCameraView sets from the car each frame.
    if (camera && preset != 2 && cameraTarget) {
        camera->yaw = race::HeadingOf(race::Forward(*cameraTarget));
        camera->changed = true;
    }
    if (auto* car = dynamic_cast<CPPlayer*>(cameraTarget)) {
        // Indexed by preset, known here to be 0 to 2: 30, 35 or 40 percent of the volume setting.
        static constexpr float kVolumeShare[3] = {0.3f, 0.35f, 0.4f};
        car->SetCarSoundVolume(GetGameSettings().soundVolume * kVolumeShare[preset]);
    }
}

namespace race {

// The !(>) form also leaves on a NaN timer. Half the switches draw preset 0 or 1, never the behind
// view 2; the rest pick a demo view.
void UpdateDemoCamera(CPLevel& level, float dt)
{
    level.view.demoTimer += dt;
    if (!(level.view.demoTimer > kDemoSwitchTime))
        return;
    level.view.demoTimer = 0.0f;
    if (platform::Rand() % 2 == 0)
        level.SetCameraPreset(platform::Rand() % 2);
    else
        PickDemoView(level, GameCamera(level));
}

void FeedCamera(CPLevel& level, const CPGameObject& car)
{
    const Vector3 forward = Forward(car);
    level.view.followedCarSpeed = BodySpeed(car);
    CPCamera* camera = GameCamera(level);
    if (!camera)
        return;
    // The car's nose angle above level, negated: forward z 0 gives 0, z 1 gives -π/2. The clamp
    // keeps acos in its domain if rounding pushes z past ±1.
    camera->targetTilt = std::acos(std::clamp(forward.z, -1.0f, 1.0f)) - kHalfPi;
    camera->pitch = level.view.currentAngle;
    camera->changed = true;

    const Vector3& position = car.GetPosition();
    // Orbit view: speed pulls the camera back, e.g. speed 20 over divisor 10 adds 2 to a distance
    // of 8. A distance of zero counts as unset and snaps to the target.
    if (level.view.cameraView == 1) {
        camera->followPoint = position + Vector3{0.0f, 0.0f, level.view.cameraHeight * kOrbitHeightShare};
        // Without a divisor the speed does not pull the camera back.
        float pull = 0.0f;
        if (level.view.distanceDivisor != 0.0f)
            pull = level.view.followedCarSpeed / level.view.distanceDivisor;
        camera->targetDistance = pull + level.view.cameraDistance;
        if (camera->distance == 0.0f)
            camera->distance = camera->targetDistance;
    } else if (level.view.cameraPreset == 0 || level.view.cameraPreset == 1) {
        camera->distanceDivisor = level.view.distanceDivisor;
        camera->targetDistance = level.view.cameraDistance;
        if (camera->distance == 0.0f)
            camera->distance = camera->targetDistance;
        camera->followPoint = position + Vector3{0.0f, 0.0f, level.view.cameraHeight};
    }

    // Only a player car gives a velocity; squared speeds under 1e-6, below 0.001, count as 0.
    camera->speed = 0.0f;
    if (const auto* player = ObjectCast<const CPPlayer>(&car)) {
        const Vector4 v = player->GetCarVelocity();
        const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
        camera->speed = squared < 0.000001f ? 0.0f : std::sqrt(squared);
    }
}

void UpdateCameraView(CPLevel& level, const CPGameObject& car)
{
    const Vector3 forward = Forward(car);
    const Vector3 up = Up(car);
    const float heading = HeadingOf(forward);
    CPCamera* camera = GameCamera(level);
    if (camera && (level.view.cameraPreset == 0 || level.view.cameraPreset == 1)) {
        if (level.view.cameraView == 1) {
            camera->yaw = level.view.orbitDirection * level.view.viewTimer * kOrbitRate;
            camera->changed = true;
        } else if (level.view.cameraView == 0 || level.view.cameraView == 2) {
            // View 2 looks back along the car: heading minus π, wrapped into a full turn.
            camera->referenceYaw = WrapTurn(level.view.cameraView == 0 ? heading : heading - kPi);
            camera->changed = true;
        }
    } else if (camera && level.view.cameraPreset == 2) {
        // The eye sits on the car's own up and forward axes, using the kCamera3 slot; the target
        // lies one unit ahead of it.
        const Vector3 eye = car.GetPosition() + up * level.view.presetHeight[kCamera3] +
                            forward * level.view.presetDistance[kCamera3];
        camera->placedEye = eye;
        camera->placedTarget = eye + forward;
        camera->placedUp = up;
        camera->yaw = heading;
        camera->changed = true;
    }
    // PickDemoView and IsMovingBackwards read referenceHeading from here, so they see the last
    // frame's heading.
    level.view.forwardDirection = forward;
    level.view.referenceHeading = heading;
    if (camera) {
        // The subject is always the player, whatever car was passed in.
        level.cameraSubject.SetCar(level.GetPlayer());
        camera->SetSubject(&level.cameraSubject);
        camera->Update(&level);
    }
}

void CullScene(CPLevel& level)
{
    CPCamera* camera = GameCamera(level);
    CPPerspectiveCamera* view = camera ? camera->GetMainCamera() : nullptr;
    if (!view)
        return;
    // With the quad-tree setting on, only the quad tree is walked; a missing root leaves nothing
    // collected.
    if (GetGameSettings().quadTree != 0) {
        if (CPQuadTreeNode* root = level.GetQuadTreeRoot())
            root->Walk(*view);
        return;
    }
    if (auto* branches = ObjectCast<CPSceneBranches>(level.GetBranchRoot().Get()))
        branches->CollectVisible(view);
}

namespace {

// Whether the sun stands on the screen, in front of the camera, and where.
bool SunSeen(CPLevel& level, CPRender& render, Vector3& screen)
{
    const Vector3& sun = GetSunPosition();
    screen = render.WorldToScreen(sun);
    const GameSettings& settings = GetGameSettings();
    // The screen point is written even when false; the negated test also counts a NaN coordinate
    // as off screen.
    const bool offScreen = !(screen.x >= 0.0f && screen.y >= 0.0f) ||
                           screen.x >= static_cast<float>(settings.screenWidth) ||
                           screen.y >= static_cast<float>(settings.screenHeight);
    if (offScreen || sun.z <= 0.0f)
        return false;
    CPCamera* camera = GameCamera(level);
    CPPerspectiveCamera* view = camera ? camera->GetMainCamera() : nullptr;
    if (!view)
        return false;
    // The sun's position serves as a direction from the origin; a non-negative dot keeps only a
    // sun in the half-space the camera faces.
    const Vector3 look = view->Target() - view->Eye();
    return Dot(look, Normalize(sun)) >= 0.0f;
}

} // namespace

void UpdateSunFlare(CPLevel& level)
{
    auto* flare = level.GetLensFlare().As<CPLensFlareInterface>();
    CPRender* render = GetGameImports().render;
    // Without a flare, a renderer or the setting, the flare is neither moved nor submitted.
    if (!flare || !render || GetGameSettings().lensFlare == 0)
        return;
    Vector3 screen;
    const bool seen = SunSeen(level, *render, screen);
    if (seen) {
        // Pixels are divided by the interface scale and truncated: with scale 2, x 801.6 becomes
        // 400. An unseen sun leaves the last position in place.
        const float scale = InterfaceScale(GetGameSettings());
        flare->SetSunPosition(static_cast<std::int32_t>(screen.x / scale),
                              static_cast<std::int32_t>(screen.y / scale));
    }
    flare->SetSunVisible(seen);
    // Every frame, so that the flare fades in and out as the sun comes and
    // goes.
    flare->Submit();
}

} // namespace race
