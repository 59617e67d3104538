/*
 * Drives a chase camera and its far-plane twin: both perspective cameras receive the same lens and
 * view, and differ only in far plane and render pass. Each Update smooths the lens and distance,
 * derives a yaw from the level's forward direction plus a steering lean, smooths it, tracks the
 * slide and heading angles, and then places eye, target and up. The steps run in that order
 * because each one reads what the step before it wrote. With behindView set, the placed eye,
 * target and up are copied as they are instead.
 */
#include "game/Camera.h"

#include <algorithm>
#include <cmath>

#include "Render/PRender.h"
#include "Render/PerspectiveCamera.h"
#include "core/GameClock.h"
#include "core/GameSettings.h"
#include "game/CameraSubject.h"
#include "game/GameImports.h"
#include "game/Level.h"
#include "platform/Math.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kRadiansPerDegree = 0.017453292f;

// Below this speed the car's direction of motion is noise, not a slide.
constexpr float kMinSideSpeed = 2.0f;

CPPerspectiveCamera* MakeCamera(float fovDegrees, float farPlane)
{
    auto* camera = new CPPerspectiveCamera();
    // Up is world +z, the axis that yaw and heading turn about.
    camera->Up() = {0.0f, 0.0f, 1.0f};
    camera->FieldOfView() = fovDegrees * kRadiansPerDegree;
    camera->NearPlane() = CPCamera::kNearPlane;
    camera->FarPlane() = farPlane;
    camera->SetViewChanged();
    camera->SetProjectionChanged();
    return camera;
}

// The clamp keeps rounding error, such as a dot product of 1.0000001, from giving acos a NaN.
float ClampedAcos(float cosine) { return std::acos(std::clamp(cosine, -1.0f, 1.0f)); }

// A frame time the smoothing can step over: no stalls, nothing backwards,
// nothing undefined.
float UsableFrameTime(float frameTime)
{
    // NaN, zero and negative times all give 0, which freezes every smoothing step; a frame longer
    // than kMaxFrameTime is cut down to it.
    if (!(frameTime > 0.0f))
        return 0.0f;
    return std::min(frameTime, CPCamera::kMaxFrameTime);
}

// Moves value by step, but never past target.
float StepTowards(float value, float target, float step)
{
    const float next = value + step;
    // For example, value 1, target 2 and step 1.5 give 2, not 2.5.
    if ((step > 0.0f && next > target) || (step < 0.0f && next < target))
        return target;
    return next;
}

} // namespace

CPCamera::CPCamera()
    : m_mainCamera(MakeCamera(fov, kMainFarPlane)), m_farCamera(MakeCamera(fov, kFarFarPlane))
{
}

CPCamera::~CPCamera()
{
    // Each camera is unhooked from the render passes before it is deleted, so no pass keeps a
    // deleted camera.
    UnregisterCamera(m_mainCamera);
    UnregisterCamera(m_farCamera);
    delete m_mainCamera;
    delete m_farCamera;
}

void CPCamera::UnregisterCamera(CPPerspectiveCamera* camera)
{
    CPRender* render = GetGameImports().render;
    if (!render)
        return;
    for (const auto& entry : render->GetPasses()) {
        // Every pass showing this camera is cleared, not only the pass it was set on.
        if (entry.second.GetCamera().Get() == camera)
            render->SetCamera(entry.first, CPObjectPtr());
    }
}

void CPCamera::SetMainCameraPass(std::int32_t pass)
{
    if (CPRender* render = GetGameImports().render)
        render->SetCamera(pass, m_mainCamera);
}

void CPCamera::SetFarCameraPass(std::int32_t pass)
{
    if (CPRender* render = GetGameImports().render)
        render->SetCamera(pass, m_farCamera);
}

CPObjectPtr CPCamera::GetPerspectiveCamera() const { return CPObjectPtr(m_mainCamera); }

void CPCamera::Update() { Update(GameLevel()); }

void CPCamera::Update(const CPLevel* level)
{
    const float dt = UsableFrameTime(GetFrameTime());
    if (behindView) {
        UpdateBehindView();
        return;
    }
    // While nothing has changed and the yaw still equals referenceYaw, the cameras keep their last
    // view.
    if (!changed && yaw == referenceYaw)
        return;

    SmoothLensAndDistance(dt);
    FollowForwardDirection(level, dt);
    SmoothYaw(dt);
    float spin = 0.0f;
    if (level) {
        TrackSideAndHeading(level->view.forwardDirection, dt);
        // The level's view timer spins the camera about z only while the temp setting is exactly
        // zero.
        if (GetGameSettings().temp == 0.0f)
            spin = level->view.viewTimer;
    }
    PlaceChaseView(spin);
    m_mainCamera->Update();
    m_farCamera->Update();
}

void CPCamera::UpdateBehindView()
{
    if (!changed)
        return;
    SetView(placedEye, placedTarget, placedUp);
    m_mainCamera->Update();
    m_farCamera->Update();
}

void CPCamera::SmoothLensAndDistance(float dt)
{
    // This approaches the target at a rate of 2 per second: at dt 0.1 a field of view of 60
    // heading for 70 becomes 62. Tilt closes at a rate of 5.
    fov += (targetFov - fov) * dt * 2.0f;
    distance += (targetDistance - distance) * dt * 2.0f;
    for (CPPerspectiveCamera* camera : {m_mainCamera, m_farCamera}) {
        camera->FieldOfView() = fov * kRadiansPerDegree;
        camera->SetProjectionChanged();
    }
    tilt += (targetTilt - tilt) * dt * 5.0f;
}

void CPCamera::FollowForwardDirection(const CPLevel* level, float dt)
{
    // While the subject slides, the lean heads for minus twice the steering; otherwise it decays
    // towards zero.
    const float k = (m_subject && m_subject->GetSlide() > 0.0f) ? -2.0f : 0.0f;
    const float steering = m_subject ? m_subject->GetSteering() : 0.0f;
    if (std::isfinite(steering))
        lean += (k * steering - lean) * dt * 6.0f;
    if (!level)
        return;

    // A level without a usable forward direction keeps the yaw it has;
    // adding the lean to it would make it pile up frame after frame.
    Vector3 h = level->view.forwardDirection;
    h.z = 0.0f;
    if (IsFinite(h) && LengthSquared(h) > 0.0f) {
        h = Normalize(h);
        // acos of x gives 0 to pi and the sign of y picks the half, so h = (0, -1) gives -pi/2,
        // which becomes 3pi/2 after the wrap.
        yaw = ClampedAcos(h.x);
        if (h.y < 0.0f)
            yaw = -yaw;
        yaw += lean;
        if (yaw < 0.0f)
            yaw += kTwoPi;
    }
    // At the end of a race the yaw is fixed a quarter turn from the race heading, which discards
    // the lean.
    if (level->race.raceOver)
        yaw = level->race.heading + kHalfPi;
}

void CPCamera::SmoothYaw(float dt)
{
    if (!std::isfinite(yaw))
        return;
    if (!std::isfinite(smoothYaw))
        smoothYaw = yaw;
    const float d = yaw - smoothYaw;
    // Unwrapping by a full turn makes the blend take the short way round: yaw 0.1 against
    // smoothYaw 6.2 gives d below -pi, so smoothYaw becomes about -0.08 and rises to 0.1.
    if (d > kPi)
        smoothYaw += kTwoPi;
    else if (d < -kPi)
        smoothYaw -= kTwoPi;
    // The blend share is capped at 1, so a long frame lands on the yaw instead of going past it.
    smoothYaw += (yaw - smoothYaw) * std::min(dt * 4.0f, 1.0f);
}

void CPCamera::TrackSideAndHeading(const Vector3& forward, float dt)
{
    if (!IsFinite(forward))
        return;
    const Vector3 v = m_subject ? m_subject->GetVelocity() : Vector3{};
    const float speedSquared = LengthSquared(v);
    const float carSpeed = std::sqrt(speedSquared);
    float sa = 0.0f;
    const Vector3 flat{v.x, v.y, 0.0f};
    // Below kMinSideSpeed, or with no ground velocity, the target side angle stays 0.
    if (std::isfinite(speedSquared) && speedSquared >= 0.000001f && carSpeed >= kMinSideSpeed &&
        LengthSquared(flat) > 0.0f) {
        const Vector3 c = Normalize(flat);
        sa = ClampedAcos(Dot(c, forward));
        // The sign of the cross product's z part tells which side of forward the motion lies on,
        // which gives sa its sign.
        if (c.x * forward.y - c.y * forward.x < 0.0f)
            sa = -sa;
    }
    if (std::isfinite(carSpeed))
        sideAngle = StepTowards(sideAngle, sa, (sa - sideAngle) * carSpeed * dt * 0.2f);

    // The angle is measured from -y: forward (0, -1, 0) gives 0 and forward (1, 0, 0) gives pi/2.
    float ha = ClampedAcos(-forward.y);
    if (forward.x < 0.0f)
        ha = -ha;
    // At least one turn is always added, then more until ha reaches 2pi: -pi/2 becomes 3pi/2 and
    // then 7pi/2, while pi/2 stops at 5pi/2.
    do {
        ha += kTwoPi;
    } while (ha < kTwoPi);
    headingAngle = StepTowards(headingAngle, ha, (ha - headingAngle) * dt * 10.0f);
}

void CPCamera::PlaceChaseView(float spin)
{
    const Matrix4 m = RotationMatrixY(pitch - kHalfPi + tilt) * RotationMatrixZ(smoothYaw + spin);
    // dir is the unit direction from the follow point to the eye.
    const Vector3 dir = TransformNormal({0.0f, 0.0f, 1.0f}, m);

    // Speed pulls the eye in, but never closer than half the distance; what
    // the floor holds back lowers the eye instead.
    float t = distance;
    if (distanceDivisor != 0.0f) {
        const float pull = speed / distanceDivisor;
        if (std::isfinite(pull))
            t -= pull;
    }
    // For example, distance 10, speed 30 and divisor 2 give a pull of 15 and t = -5, so r = 5 and
    // the eye drops by 10.
    const float r = std::max(distance * 0.5f, t);
    Vector3 offset = dir * r;
    if (r != t)
        offset.z += t - r;

    const Vector3 eye = followPoint + offset;
    // The target sits at the eye's height over the follow point, so apart from lookOffset the look
    // starts out level.
    Vector3 target = followPoint + Vector3{0.0f, 0.0f, offset.z} + lookOffset;
    Vector3 up = TransformNormal({1.0f, 0.0f, 0.0f}, m);

    // Tilt turns look and up about the side axis. Eye on the look-at point
    // leaves no direction to turn.
    const Vector3 toTarget = target - eye;
    if (LengthSquared(toTarget) > 0.0f && LengthSquared(up) > 0.0f) {
        Vector3 look = Normalize(toTarget);
        Vector3 u = Normalize(up);
        const Matrix4 turn = RotationMatrixAxis(Cross(look, u), -tilt);
        look = TransformNormal(look, turn);
        u = TransformNormal(u, turn);
        // A point one unit along the turned look is enough for the target, because a look-at view
        // uses only the direction.
        target = eye + look;
        up = u;
    }
    SetView(eye, target, up);
}

void CPCamera::SetView(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    for (CPPerspectiveCamera* camera : {m_mainCamera, m_farCamera}) {
        camera->Eye() = eye;
        camera->Target() = target;
        camera->Up() = up;
        camera->SetViewChanged();
    }
}

CPPerspectiveCamera* CurrentLevelCamera()
{
    const CPLevel* level = GameLevel();
    // The result is null when there is no level or when its camera is not a CPCamera.
    const auto* camera = level ? level->GetCamera().As<CPCamera>() : nullptr;
    return camera ? camera->GetMainCamera() : nullptr;
}
