/*
 * Reacts to the four barrier bonuses, none of which leaves the list. The sphere pushes the car out
 * from its centre, with a strength set by speed and mass, and allows at most ten pushes in a run.
 * VBii lifts the car and sets it spinning about the vertical axis. The light locks the car and
 * starts its release. The halo spawns a wall effect and pushes the car away, at most once every
 * 0.2 s. The sphere, VBii and halo set the player's push cooldown.
 */
#include <algorithm>

#include "Render/EffectManager.h"
#include "Render/EffectNode.h"
#include "core/GameClock.h"
#include "game/Car.h"
#include "game/Player.h"
#include "game/PlayerBonuses.h"
#include "physics/PhysicData.h"
#include "physics/RigidBody.h"
#include "platform/Math.h"
#include "platform/Random.h"

namespace {

// Lies in 0..1 only while platform::Rand stays within 0..32767.
float RandomFraction() { return static_cast<float>(platform::Rand()) / 32767.0f; }

// 0 without physic data, so mass-scaled pushes then come to nothing.
float BodyMass(const CPGameObject& object)
{
    const CPPhysicData* data = object.Parts().GetPhysicData();
    return data ? data->GetMass() : 0.0f;
}

} // namespace

void CPPlayerBonuses::RepelFromSphere(CPGameObject& barrier)
{
    const double now = GetGameClock().gameTime;
    // repelWindowStart is set on every push, so the count goes back to 0 only after a full second
    // with no push.
    if (now - repelWindowStart >= 1.0)
        repelCount = 0;
    // At most ten pushes a second: a car held against the sphere is not
    // thrown into orbit.
    if (repelCount >= 10)
        return;
    CPCar* car = m_car.GetCar();
    const float mass = BodyMass(m_car);
    const float speed = car ? car->GetSpeed() : 0.0f;
    // Capped at 300. Speed 20 at mass 1000 would give 4800, so it is capped; speed 1 at mass 100
    // gives 24.
    const float strength = std::min(speed * 2.4f * mass * 0.1f, 300.0f);
    const Vector3& position = m_car.GetPosition();
    // The direction is taken on the first push of a run and reused after it. It is not normalised,
    // so a car further from the centre is pushed harder sideways.
    if (repelCount == 0) {
        const Vector3& centre = barrier.GetPosition();
        repelDirection = Vector3{position.x - centre.x, position.y - centre.y, position.z};
    }
    if (car)
        car->ApplyOwnerImpulse(
            position, Vector3{strength * repelDirection.x, strength * repelDirection.y, 2.0f * mass});
    m_car.pushCooldown = CPPlayer::kPushCooldown;
    ++repelCount;
    repelWindowStart = now;
}

void CPPlayerBonuses::LiftByVBii()
{
    const float mass = BodyMass(m_car);
    if (CPCar* car = m_car.GetCar())
        car->ApplyOwnerImpulse(m_car.GetPosition(), Vector3{0.0f, 0.0f, 1.5f * mass});
    if (CPPhysicData* data = m_car.Parts().GetPhysicData(); data && data->GetRigidBody())
        data->GetRigidBody()->SetAngularMomentum(Vector4{0.0f, 0.0f, 30.0f * mass, 0.0f});
    m_car.pushCooldown = CPPlayer::kPushCooldown;
}

void CPPlayerBonuses::StunByLight()
{
    // Locks the car directly through the fields, as SetLocked(true) would. The release timer
    // starts at 0, where the fast bonus starts it at 2.
    m_car.locked = true;
    if (CPCar* car = m_car.GetCar()) {
        car->SetControls(0.0f, m_car.steering);
        car->SetAlternateDrive(true);
    }
    m_car.releasePending = true;
    m_car.releaseTimer = 0.0f;
}

void CPPlayerBonuses::PushFromHalo(CPGameObject& halo)
{
    const double now = GetGameClock().gameTime;
    // Within 0.2 s of the last halo push nothing happens, not even the wall effect.
    if (now - haloTime < 0.2)
        return;
    const Vector3& position = m_car.GetPosition();
    if (CPEffectManager* effects = GetEffectManager()) {
        EffectNode wall;
        wall.name = "wall";
        wall.position = position;
        // The wall faces the way the car is heading.
        wall.vectorC = Rotate(Vector3{0.0f, -1.0f, 0.0f}, m_car.GetRotation());
        // word1 falls in 0.4..2.2.
        wall.word1 = 1.8f * RandomFraction() + 0.4f;
        effects->SpawnEffect(wall);
    }
    Vector3 impulse = (position - halo.GetPosition()) * 100.0f;
    const float lengthSquared = LengthSquared(impulse);
    // 160000 is 400 squared, so the push never exceeds 400. At 3 units from the halo it is 300; at
    // 5 units it would be 500 and is scaled down to 400.
    if (lengthSquared > 160000.0f)
        impulse *= 400.0f / std::sqrt(lengthSquared);
    m_car.ApplyBodyImpulse(position, impulse);
    m_car.SetPushCooldown(CPPlayer::kPushCooldown);
    haloTime = now;
}
