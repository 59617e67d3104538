/*
 * Handles a car's driver inputs, lights, once-a-frame housekeeping, outside impulses, and its
 * creation and deletion. SetControls and SetBrake turn inputs into the force and steering that the
 * step reads, and switch the light objects that FindLights located. OnStep ends each step in
 * FrameHousekeeping, which lets only the first call of a frame drain nitro, set the glass glow and
 * place the engine sound. CreateCar puts a new CPCar in the owner's companion slot before setting
 * it up. DestroyCar empties that slot before deleting the car.
 */
#include "game/Car.h"

#include <algorithm>
#include <cmath>

#include "Render/RenderObject.h"
#include "core/GameClock.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "game/CarExhaust.h"
#include "game/GameData.h"
#include "game/GameImports.h"
#include "physics/PhysicData.h"
#include "physics/RigidBody.h"
#include "platform/Math.h"
#include "platform/Random.h"

namespace {

// Scales platform::Rand into a fraction used to flicker the glass glow and, in the physics code,
// to size dust.
float RandomFraction() { return static_cast<float>(platform::Rand()) / 32767.0f; }

} // namespace

CPCar::CPCar(CPGameObject* owner) : m_owner(owner) { m_transform = IdentityMatrix(); }

CPCar::~CPCar() { DetachFromBody(); }

void CPCar::DetachFromBody()
{
    // The simulator must not call a car that is gone. A body the simulator
    // took away is no longer in the physics data.
    CPPhysicData* data = m_owner ? m_owner->Parts().GetPhysicData() : nullptr;
    PhRigidBody* body = data ? data->GetRigidBody() : nullptr;
    if (!body)
        return;
    // Only listeners that point at this car are cleared; the controllers themselves stay in the
    // body's list.
    for (PhController* controller = body->controllers.head; controller; controller = controller->next)
        if (controller->listener == this)
            controller->listener = nullptr;
}

// --- Driver's inputs --------------------------------------------------------

void CPCar::ShowLight(CPGameObject* light, bool visible)
{
    if (light)
        light->SetVisible(visible);
}

void CPCar::SetControls(float throttle, float steering)
{
    // Velocity in body axes: the nose points along -y, so a positive y means the car is rolling
    // backwards.
    const float backwardSpeed = TransformNormal(m_velocity, GetInverseTransform()).y;
    if (throttle >= 0.0f) {
        m_throttleForce = throttle * m_handling.accelFront;
        ShowLight(m_backLights, true);
        ShowLight(m_litBackLights, false);
    } else {
        m_throttleForce = throttle * m_handling.accelBack;
        // The lit reversing lights come on only when reverse is asked for while the car already
        // rolls backwards; reverse throttle while still going forwards leaves the lights as they
        // were.
        if (backwardSpeed > 0.0f) {
            ShowLight(m_backLights, false);
            ShowLight(m_litBackLights, true);
        }
    }
    car_exhaust::Follow(m_exhaust, throttle);
    // The sign is kept and the size clamped, so -1.2 gives -0.7. A NaN steering makes both
    // comparisons below false and ends as 0.
    const float magnitude = std::min(std::fabs(steering), kMaxSteering);
    m_steering = steering > 0.0f ? magnitude : (steering < 0.0f ? -magnitude : 0.0f);
    m_controlsChanged = true;
}

void CPCar::SetBrake(bool on)
{
    // A repeated value returns early, so the lights switch only on a change.
    if (on == m_handBrake)
        return;
    m_handBrake = on;
    ShowLight(m_stopLights, !on);
    ShowLight(m_litStopLights, on);
}

void CPCar::FindLights()
{
    if (!m_owner)
        return;
    m_stopLights = m_owner->GetChildByName("stoplights").As<CPGameObject>();
    m_litStopLights = m_owner->GetChildByName("stoplights2").As<CPGameObject>();
    m_backLights = m_owner->GetChildByName("backlights").As<CPGameObject>();
    m_litBackLights = m_owner->GetChildByName("backlights2").As<CPGameObject>();
    m_glass = m_owner->GetChildByName("glass").As<CPGameObject>();
    m_exhaust = car_exhaust::Find(m_owner);
    // Every light starts unlit: the plain parts are shown and the lit parts hidden.
    ShowLight(m_stopLights, true);
    ShowLight(m_backLights, true);
    ShowLight(m_litStopLights, false);
    ShowLight(m_litBackLights, false);
}

// --- Once a frame -------------------------------------------------------------

void CPCar::FrameHousekeeping()
{
    const GameClock& clock = GetGameClock();
    const CPGameData* gameData = GetGameImports().gameData;
    // The stamp lets only the first step of a frame do this work, since a frame may hold several
    // steps. A frame count equal to the stored stamp, which is 0 at creation, is skipped.
    if (clock.frameCount == m_frameStamp || !gameData || !gameData->levelStarted)
        return;
    m_frameStamp = clock.frameCount;

    if (m_nitro > 0.0f) {
        // The drain scales with frame time: with 0.5 s at 25 per second, a stock of 100 drops to
        // 87.5. At zero stock the nitro itself is switched off.
        m_nitroStock = std::max(0.0f, m_nitroStock - clock.frameTime * kNitroDrain);
        if (m_nitroStock <= 0.0f)
            m_nitro = 0.0f;
    }
    UpdateGlow();
    // A car without sounds stops here, before the engine sound is updated and placed.
    if (!m_sounds.Has())
        return;
    m_sounds.UpdateEngine(clock.frameTime, m_speed, m_throttleForce != 0.0f);
    if (m_owner)
        m_sounds.PlaceEngine(m_owner->GetPosition(), m_velocity);
}

void CPCar::UpdateGlow()
{
    if (!m_glass)
        return;
    const float r = RandomFraction();
    float v;
    // With stock 100, nitro 1 and r 0.5, v = (0.5 + 1) * 0.455 = 0.6825 and the glow's w below is
    // -0.7725. With nitro at 0, w is -0.09 whichever branch chose v.
    if (m_nitroStock > 0.0f && m_nitro > 0.0f)
        v = (m_nitroStock * 0.01f * r + 1.0f) * 0.455f;
    else if (m_nitroStock > 0.0f)
        v = m_nitroStock * 0.01f * 0.728f;
    else
        v = r * 0.364f + 0.364f;
    const Vector4 glow{0.0f, 0.0f, 0.0f, -(v * m_nitro) - 0.09f};
    for (const CPObjectPtr& child : m_glass->Tree().GetChildren()) {
        auto* object = child.As<CPGameObject>();
        // Only mesh children of the glass take the glow; other children, and children that are not
        // game objects, are skipped.
        if (!object || object->Parts().GetRenderKind() != CPGameObject::kMeshObject)
            continue;
        if (auto* mesh = object->Parts().GetRenderObject().As<CPRenderObject>())
            mesh->SetGlow(glow);
    }
}

// --- Pushes from the race ------------------------------------------------------

void CPCar::ApplyOwnerImpulse(const Vector3& point, const Vector3& impulse)
{
    CPPhysicData* data = m_owner ? m_owner->Parts().GetPhysicData() : nullptr;
    PhRigidBody* body = data ? data->GetRigidBody() : nullptr;
    if (!body)
        return;
    // w is 0 for the impulse, which is a direction, and 1 for the point, which is a position.
    body->ApplyImpulse(Vector4{impulse.x, impulse.y, impulse.z, 0.0f},
                       Vector4{point.x, point.y, point.z, 1.0f});
}

// --- Creation ---------------------------------------------------------------

bool CreateCar(CPObjectPtr object, bool withSounds)
{
    auto* owner = object.As<CPGameObject>();
    if (!owner) {
        LogLine("CreateCar: not a game object");
        return false;
    }
    // Any car already in the slot is deleted first, so the slot holds at most the new one.
    DestroyCar(*owner);
    auto* car = new CPCar(owner);
    // The car goes into the slot before set-up and stays there even if set-up or sound loading
    // fails.
    owner->Parts().SetPhysicsObject(CPObjectPtr(car));
    bool ok = car->SetupPhysics(nullptr, withSounds);
    CPCarSounds& sounds = car->Sounds();
    // The sounds' flag follows withSounds whatever set-up returned; the sounds are loaded only
    // when it is set.
    sounds.SetHas(withSounds);
    if (withSounds && !sounds.Load(owner->GetName()))
        ok = false;
    return ok;
}

void DestroyCar(CPGameObject& object)
{
    CPCar* car = object.GetPhysicsObject().As<CPCar>();
    if (!car)
        return;
    // The slot is emptied before the delete, so it never refers to a deleted car. The destructor
    // then unhooks the car from the body's controllers.
    object.Parts().SetPhysicsObject(CPObjectPtr());
    delete car;
}
