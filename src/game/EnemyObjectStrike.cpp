// The enemy's blow or shot at the moment its animation reports it.
#include <cmath>

#include "core/GameObject.h"
#include "core/Singletons.h"
#include "core/StringUtils.h"
#include "game/EnemyObject.h"
#include "game/Level.h"
#include "game/ShotManager.h"
#include "game/Spread.h"
#include "physics/PhysicData.h"
#include "physics/RigidBody.h"
#include "platform/Math.h"
#include "platform/Random.h"

namespace {

// Height added to the player's position to make the aim point, so shots go above the car's origin
// rather than straight at it.
constexpr float kAimRaise = 0.3f;
// Spread passed to SpreadDirection for the single heavy-gun shot; the shotgun's wider spread is
// applied to each of its kShotgunPellets pellets separately.
constexpr float kHeavyGunSpread = 0.1f;
constexpr float kShotgunSpread = 0.4f;
constexpr int kShotgunPellets = 8;
// Rocket enemies count their shots: with kVolley 3 the counter runs 1, 2, then reaches 3, resets
// to 0, and that shot is a coin flip between a rocket and a plasma shot.
constexpr int kVolley = 3;

// Walks from the hit object up its chain of parent objects; true when the root is the object
// itself or one of its ancestors, false for an object that is not a CPGameObject.
bool IsPartOf(const CPObject* object, const CPGameObject* root)
{
    for (auto* node = dynamic_cast<const CPGameObject*>(object); node;
         node = node->Tree().GetParentObject()) {
        if (node == root)
            return true;
    }
    return false;
}

} // namespace

// Example: base facing (1,0) and current facing (0,1) give a dot product of 0, so acos gives a
// quarter turn; Cross(b,a).z is +1, so the angle stays positive. A facing with no xy part leaves
// the angle 0.
Matrix4 CPEnemyObject::EnemyFrame() const
{
    // The model faces the base facing at rotation 0; its present facing
    // is the base facing turned by the object's rotation.
    const Vector3 current = Rotate(baseFacing, m_owner->GetRotation());
    const Vector3 a{current.x, current.y, 0.0f};
    const Vector3 b{baseFacing.x, baseFacing.y, 0.0f};
    float angle = 0.0f;
    if (LengthSquared(a) > 0.0f && LengthSquared(b) > 0.0f) {
        angle = static_cast<float>(ClampedAcos(Dot(Normalize(a), Normalize(b))));
        // Snaps rounding noise near an aligned facing to an exact zero turn.
        if (std::fabs(angle) < 0.0001f)
            angle = 0.0f;
        // Turned from the base facing to the current one.
        if (Cross(b, a).z < 0.0f)
            angle = -angle;
    }
    const Vector3& p = m_owner->GetPosition();
    return RotationMatrixZ(angle) * TranslationMatrix(p.x, p.y, p.z);
}

void CPEnemyObject::Strike()
{
    CPLevel* level = GetCurrentLevel();
    // Melee and Fire use the level and the player without checking them, so this check must come
    // first.
    if (!m_owner || !level || !level->GetPlayer())
        return;
    const Matrix4 frame = EnemyFrame();
    // Only these three animations strike; any other animation does nothing.
    if (currentAnimation == "melee1")
        Melee(0, "hit1", frame);
    else if (currentAnimation == "melee2")
        Melee(1, "hit2", frame);
    else if (currentAnimation == "fire")
        Fire(frame);
}

void CPEnemyObject::Melee(int record, const char* sound, const Matrix4& frame)
{
    const AttackRecord& attack = attacks[record];
    CPLevel* level = GetCurrentLevel();
    CPGameObject* player = level->GetPlayer();
    const Vector3 reach = TransformNormal(attack.reach, frame);
    const float length = Length(reach);
    const Vector3 strikePoint = TransformPoint(attack.strikeOffset, frame);

    // A self-destruction: the explosion launches at the strike point and the enemy dies, even with
    // zero reach, because the reach check comes after it.
    if (weapon == "explosion") {
        if (CPShotManager* manager = GetWeaponManager())
            manager->Launch("rocket_exp2", strikePoint, Vector3{0.0f, 0.0f, 0.0f}, -1.0f, CPObjectPtr());
        EnterState(kDeathState);
        ReportDeath();
        return;
    }
    // Written as a negation so that a NaN length is refused along with a zero one.
    if (!(length > 0.0f))
        return;
    RayQuery ray;
    ray.ignored = m_owner;
    ray.origin = m_owner->GetPosition();
    ray.direction = reach * (1.0f / length);
    ray.length = length;
    // The ray runs from the enemy along the reach, for its length; the blow lands only when the
    // object hit is the player or a part of it.
    if (!level->IntersectRayAll(ray) || !IsPartOf(ray.hitObject.Get(), player))
        return;
    PlaySound(sound);
    // The push follows the ray's direction, scaled by the attack's impulse, and is applied at the
    // strike point (w 0 marks a direction, w 1 a point).
    if (CPPhysicData* data = player->Parts().GetPhysicData(); data && data->GetRigidBody()) {
        const Vector3 impulse = ray.direction * attack.impulse;
        data->GetRigidBody()->ApplyImpulse(Vector4{impulse.x, impulse.y, impulse.z, 0.0f},
                                           Vector4{strikePoint.x, strikePoint.y, strikePoint.z, 1.0f});
    }
    player->OnDamage(m_owner->GetPosition(), strikePoint, attack.damage, false, false);
}

void CPEnemyObject::Fire(const Matrix4& frame)
{
    const CPGameObject* player = GetCurrentLevel()->GetPlayer();
    // The third attack record's reach is used as the muzzle offset in the enemy's frame.
    const Vector3 muzzle = TransformPoint(attacks[2].reach, frame);
    const Vector3 target = player->GetPosition() + Vector3{0.0f, 0.0f, kAimRaise};
    const Vector3 toTarget = target - muzzle;
    // When the muzzle lies exactly at the target, the aim is a zero vector instead of the result
    // of normalizing a zero length.
    const Vector3 aim = LengthSquared(toTarget) > 0.0f ? Normalize(toTarget) : Vector3{0.0f, 0.0f, 0.0f};
    CPShotManager* manager = GetWeaponManager();
    // One owner handle is made here and shared by every shot of this fire, shotgun pellets
    // included.
    const CPObjectPtr owner(m_owner);
    const auto launch = [&](const char* kind, const Vector3& direction) {
        if (manager)
            manager->Launch(kind, muzzle, direction, -1.0f, owner);
    };
    if (weapon == "hmgun") {
        launch("trasser22", SpreadDirection(aim, kHeavyGunSpread));
    } else if (weapon == "rocket") {
        if (++volleyCounter >= kVolley) {
            volleyCounter = 0;
            launch(platform::Rand() % 2 == 0 ? "srocket2" : "plazma_shot2", aim);
        } else {
            launch("plazma_shot2", aim);
        }
    } else if (weapon == "plasma") {
        launch("plazma_shot2", aim);
    } else if (weapon == "mgun" || weapon == "lgun") {
        launch("trasser21", aim);
    } else if (weapon == "shotgun") {
        for (int i = 0; i < kShotgunPellets; ++i)
            launch("trasser23", SpreadDirection(aim, kShotgunSpread));
    }
}
