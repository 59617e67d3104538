// The car's weapons: selection, aiming, firing with ammunition and
// cooldown, muzzle flashes, cartridge cases and the flame thrower's burn.
#include <cmath>
#include <vector>

#include "Render/EffectManager.h"
#include "core/GameClock.h"
#include "core/Log.h"
#include "core/ObjectRegistry.h"
#include "core/StringUtils.h"
#include "game/GameData.h"
#include "game/GameImports.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/PlayerWeapons.h"
#include "game/ShotManager.h"
#include "game/Spread.h"
#include "game/WeaponKind.h"
#include "physics/PhysicData.h"
#include "platform/Math.h"

namespace {

// Copied into flareTime on every shot.
constexpr float kFlareTime = 0.1f;
// Seconds between two burns of the flame thrower's hit set.
constexpr float kFlameInterval = 0.2f;
// Radians a second that the heavy gun's barrel turns while fire is held.
constexpr float kBarrelSpin = 10.5f;
// The spread given to SpreadDirection for every heavy gun shot; the shotgun's, below, is four
// times wider for each pellet.
constexpr float kHeavyGunSpread = 0.1f;
constexpr float kShotgunSpread = 0.4f;
// g / 17^2: the rocket leaves at a speed of 17.
constexpr float kBallisticFactor = 9.8f * 0.0034602077f;
constexpr float kHalfPi = 1.5707964f;
// The speed of a flame along the jittered aim direction.
constexpr float kFlameSpeed = 14.0f;
// The weapon fires along -y in its own space.
const Vector3 kForward{0.0f, -1.0f, 0.0f};

// Reads the translation from row 3 of the world matrix: the object's position in world space.
Vector3 WorldPosition(const CPGameObject& object)
{
    const Matrix4& world = object.Placement().GetWorldMatrix();
    return {world.m[3][0], world.m[3][1], world.m[3][2]};
}

// Drops the height, so that aiming is done in the ground plane.
Vector3 Flat(const Vector3& v) { return {v.x, v.y, 0.0f}; }

// Slots 0 to 2 name the three weapons of the committed car settings; any other slot gives null.
const std::string* WeaponOfSlot(const CPCarSettings& settings, std::int32_t slot)
{
    switch (slot) {
    case 0:
        return &settings.weapon1;
    case 1:
        return &settings.weapon2;
    case 2:
        return &settings.weapon3;
    default:
        return nullptr;
    }
}

// The aim height follows only targets that have a rigid or kinematic body.
bool HasBody(const CPGameObject& object)
{
    const CPPhysicData* data = object.Parts().GetPhysicData();
    return data && (data->GetRigidBody() || data->GetKinematicBody());
}

} // namespace

// --- Selection -------------------------------------------------------------------

void CPPlayerWeapons::SelectWeapon()
{
    // A wrecked car keeps whatever weapon it had.
    if (m_car.wrecked)
        return;
    // The previous weapon is hidden before the new one is shown.
    if (auto* previous = weaponObject.As<CPGameObject>())
        previous->SetVisible(false);
    // A negative slot selects nothing. UpdateWeapon still runs so that the aim is stored, but its
    // slot check keeps it from firing.
    if (weaponSlot < 0) {
        UpdateWeapon(aim, nullptr);
        return;
    }
    const CPGameData* data = GetGameImports().gameData;
    const std::string* name = data ? WeaponOfSlot(data->committedCarSettings, weaponSlot) : nullptr;
    // Reached for a slot above 2 or when there is no game data. Clearing weaponObject makes
    // UpdateWeapon return right after storing the aim.
    if (!name) {
        LogLine("CPPlayer::SelectWeapon: no weapon in slot " + std::to_string(weaponSlot) +
                (data ? "" : " (no game data)"));
        weaponObject = CPObjectPtr();
        UpdateWeapon(aim, nullptr);
        return;
    }
    weaponName = *name;
    // The weapon model is found by name in the car's tree. If it is not there, UpdateWeapon does
    // nothing past storing the aim.
    weaponObject = m_car.FindObjectInTree(weaponName);
    if (auto* weapon = weaponObject.As<CPGameObject>())
        weapon->SetVisible(true);
    const CPWeaponInfo* record = data->weapons.Find(weaponName);
    if (!record && !weaponName.empty())
        LogLine("CPPlayer::SelectWeapon: no weapon \"" + weaponName + "\" in the weapon table");
    // A weapon missing from the table falls back to a default record.
    weaponParameters = record ? *record : CPWeaponInfo();

    const std::string flareName = "flare_" + weaponName;
    const char* suffixes[] = {"", "_01", "_02", "_03"};
    // Each flare index takes the suffix of the same index, starting with the bare name; all of
    // them stay hidden until a shot shows one.
    for (std::size_t i = 0; i < flares.size(); ++i) {
        flares[i] = m_car.FindObjectInTree(flareName + suffixes[i]);
        if (auto* flare = flares[i].As<CPGameObject>())
            flare->SetVisible(false);
    }
    // With four flares, index 3 makes the first AdvanceFlare wrap to 0: (3 + 1) % 4 = 0.
    flareIndex = 3;
    flareShown = false;
    // weaponKind is stored as an integer and compared against CPWeaponKind values cast the same
    // way.
    weaponKind = static_cast<std::int32_t>(WeaponKindOfName(weaponName));
    // Each slot keeps its own ammunition: a slot taken up afresh is judged
    // by its own, not by the one it replaces.
    weaponDisabled = ammunition[weaponSlot] < 0.0f;
    UpdateWeapon(aim, nullptr);
}

void CPPlayerWeapons::SetFirePressed(bool pressed)
{
    // Fire only registers when a weapon is selected and not disabled.
    firePressed = pressed && weaponSlot >= 0 && !weaponDisabled;
    // Pressing fire with the flame thrower zeroes flameTimer, so the burn comes on the next weapon
    // step.
    if (firePressed && weaponKind == static_cast<std::int32_t>(CPWeaponKind::kFlameThrower))
        flameTimer = 0.0f;
}

// --- The weapon step ----------------------------------------------------------------

void CPPlayerWeapons::UpdateWeapon(const Vector3& aimPoint, CPGameObject* target)
{
    if (m_car.wrecked)
        return;
    // The aim is stored before the weapon check, so a later selection starts from the latest aim.
    aim = aimPoint;
    aimTarget = target;
    if (!weaponObject.As<CPGameObject>())
        return;
    const float dt = GetFrameTime();
    // The cooldown keeps running down, past zero as well; firing waits until it is negative.
    fireCooldown -= dt;
    // Burning and aiming happen on every step that has a weapon, even while fire is up or the
    // weapon is disabled; the barrel spins only while fire is held.
    BurnHitSet(dt);
    SpinBarrel(dt);
    AimWeapon();
    if (weaponDisabled || !firePressed || !(fireCooldown < 0.0f))
        return;
    // A slot changed without a new selection has no ammunition of its own.
    if (weaponSlot < 0 || weaponSlot >= static_cast<std::int32_t>(ammunition.size()))
        return;
    FireWeapon();
}

void CPPlayerWeapons::BurnHitSet(float dt)
{
    if (weaponKind == static_cast<std::int32_t>(CPWeaponKind::kFlameThrower)) {
        flameTimer -= dt;
        // A long frame can need several burns. With flameTimer 0.05 and dt 0.5, the timer falls to
        // -0.45, and the loop burns three times and ends at 0.15.
        while (flameTimer <= 0.0f) {
            for (CPObject* object : hitSet) {
                auto* burning = ObjectCast<CPGameObject>(object);
                if (!burning)
                    continue;
                const Vector3 toObject = burning->GetPosition() - m_car.GetPosition();
                // Damage runs from the car towards the object and uses the current weapon's shot
                // damage.
                burning->OnDamage(m_car.GetPosition(), m_car.GetPosition() + toObject, GetShotDamage(), false,
                                  false);
                burning->StartFlame(1.0f);
            }
            flameTimer += kFlameInterval;
        }
    }
    // Only what the flame reached in this frame burns.
    hitSet.clear();
}

void CPPlayerWeapons::SpinBarrel(float dt)
{
    // The barrel turns only for the heavy gun and only while fire is held.
    if (weaponKind != static_cast<std::int32_t>(CPWeaponKind::kHeavyGun) || !firePressed)
        return;
    barrelAngle += dt * kBarrelSpin;
    auto* weapon = weaponObject.As<CPGameObject>();
    // A heavy gun model that has no part of that name simply does not spin.
    if (auto* barrel = weapon->FindObjectInTree("stvol").As<CPGameObject>())
        barrel->SetRotation(QuaternionFromAxisAngle({0.0f, 1.0f, 0.0f}, barrelAngle));
}

void CPPlayerWeapons::AimWeapon()
{
    auto* weapon = weaponObject.As<CPGameObject>();
    // The bounds of the car and the weapon are brought up to date before the weapon's world
    // position is read.
    m_car.UpdateBounds();
    weapon->UpdateBounds();
    Vector3 aimPoint = aim;
    // Against a target that has a body, the aim height becomes the centre height of the target's
    // box.
    if (aimTarget && HasBody(*aimTarget))
        aimPoint.z = aimTarget->Placement().GetOwnBox().centre.z;

    // The heading is the angle in the ground plane between the car's forward and the line from the
    // weapon to the aim point.
    const Vector3 toAim = Flat(aimPoint - WorldPosition(*weapon));
    const Vector3 forward = Flat(Rotate(kForward, m_car.GetRotation()));
    float heading = 0.0f;
    // A zero-length vector leaves the heading at 0, so the weapon points straight ahead.
    if (LengthSquared(toAim) > 0.0f && LengthSquared(forward) > 0.0f) {
        const Vector3 a = Normalize(forward);
        const Vector3 b = Normalize(toAim);
        heading = static_cast<float>(ClampedAcos(Dot(a, b)));
        // acos alone gives only 0 to pi; the sign of the cross product's z decides between left
        // and right.
        if (Cross(a, b).z < 0.0f)
            heading = -heading;
    }
    Quaternion rotation = QuaternionFromAxisAngle({0.0f, 0.0f, 1.0f}, heading);
    if (weaponKind == static_cast<std::int32_t>(CPWeaponKind::kRockets)) {
        // Uses the range formula sin(2θ) = g·d/v², capped at 1 for targets out of range, and takes
        // the steep arc. At 10 units: s = 0.339, asin s = 0.346, elevation = 1.571 - 0.173 = 1.398
        // rad. From about 29.5 units on, s is capped at 1 and the elevation stays at pi/4.
        const float s = std::fmin(kBallisticFactor * Length(toAim), 1.0f);
        const float elevation = kHalfPi - static_cast<float>(ClampedAsin(s)) * 0.5f;
        // Nose up first (the weapon looks along -y), then the heading.
        rotation = Multiply(QuaternionFromAxisAngle({1.0f, 0.0f, 0.0f}, -elevation), rotation);
    }
    weapon->SetRotation(rotation);
    // The car keeps the turret's boxes of its own placement this frame.
    weapon->Placement().UpdatePlacement();
}

// --- Firing --------------------------------------------------------------------------

void CPPlayerWeapons::FireWeapon()
{
    // A reference, so the cost below comes straight off this slot's count.
    float& left = ammunition[weaponSlot];
    const float perUnit = static_cast<float>(GetShotsPerUnit()) * ammunitionUseFactor;
    // A record without shots per unit could not price a shot.
    const float cost = perUnit > 0.0f ? static_cast<float>(GetPellets()) / perUnit : INFINITY;
    const float before = left;
    if (left >= cost) {
        const Vector3 start = AdvanceFlare();
        const auto* weapon = weaponObject.As<CPGameObject>();
        const Vector3 direction = Normalize(TransformNormal(kForward, weapon->Placement().GetWorldMatrix()));
        LaunchByKind(start, direction);
        // The cooldown is the reciprocal of the fire rate: rate 5 with factor 1 waits 0.2 s.
        fireCooldown = 1.0f / (fireRateFactor * GetFireRate());
        left -= cost;
    }
    // Disables the weapon when the count before this attempt could not pay for two shots. At cost
    // 0.4, a count of 1.0 gives 0.6 ≥ 0.4 and stays armed; a count of 0.7 gives 0.3 and is
    // disabled after this shot.
    if (!(before - cost >= cost))
        weaponDisabled = true;
    // The interface is told after every attempt, whether a shot went out or not.
    if (CPObjectRegistry* registry = GetGameImports().registry)
        registry->SendCommandByName("gamemenu", "update_game_interface", "");
}

Vector3 CPPlayerWeapons::AdvanceFlare()
{
    // The flare shown last is hidden before moving on.
    if (auto* shown = flares[flareIndex].As<CPGameObject>())
        shown->SetVisible(false);
    // Steps through the flares in turn.
    flareIndex = (flareIndex + 1) % static_cast<std::int32_t>(flares.size());
    flareTime = kFlareTime;
    flareShown = true;
    auto* flare = flares[flareIndex].As<CPGameObject>();
    // When that index has no flare, the shot starts from the weapon's own position.
    if (!flare)
        return WorldPosition(*weaponObject.As<CPGameObject>());
    flare->SetVisible(true);
    // Bounds are refreshed before the flare's world position is read.
    flare->UpdateBounds();
    return WorldPosition(*flare);
}

void CPPlayerWeapons::LaunchByKind(const Vector3& start, const Vector3& direction)
{
    const auto kind = static_cast<CPWeaponKind>(weaponKind);
    // The flame thrower launches no shot. It spawns a flame effect, and the flame's hits reach the
    // hit set through OnShotHit.
    if (kind == CPWeaponKind::kFlameThrower) {
        SpawnFlame(start, direction);
        return;
    }
    // A kind with no shot name fires nothing, though FireWeapon still takes the ammunition.
    const std::string shot = ShotOfWeaponKind(kind);
    if (shot.empty())
        return;
    auto* weapon = weaponObject.As<CPGameObject>();
    CPShotManager* manager = GetGameImports().shots;
    const float damage = GetShotDamage();
    // Only the own car counts its shots in the combat statistics.
    CPGameData* data = m_car.IsOwnCar() ? GetGameImports().gameData : nullptr;
    const auto launch = [&](const Vector3& along) {
        if (manager)
            manager->Launch(shot, start, along, damage, weaponObject);
        if (data)
            ++data->combat.shotsFired;
    };
    switch (kind) {
    case CPWeaponKind::kHeavyGun:
        launch(SpreadDirection(direction, kHeavyGunSpread));
        EjectCartridgeCase(weapon);
        break;
    case CPWeaponKind::kShotgun:
        // Each pellet gets its own spread and its own cartridge case; GetPellets also set the
        // price of the shot in FireWeapon.
        for (std::int32_t i = 0; i < GetPellets(); ++i) {
            launch(SpreadDirection(direction, kShotgunSpread));
            EjectCartridgeCase(weapon);
        }
        break;
    case CPWeaponKind::kGun:
    case CPWeaponKind::kTwinGun:
        launch(direction);
        EjectCartridgeCase(weapon);
        break;
    // Any other kind, rockets included, fires one shot straight along the weapon's direction and
    // ejects no case.
    default:
        launch(direction);
        break;
    }
}

void CPPlayerWeapons::SpawnFlame(const Vector3& start, const Vector3& direction)
{
    EffectNode request;
    request.name = "firethrower";
    request.position = start;
    request.word1 = 0.8f + 0.3f * RandomFraction();
    Vector3 offset;
    // 0.2 times a fraction minus 0.1 centres the jitter of each axis on zero.
    offset.x = 0.2f * RandomFraction() - 0.1f;
    offset.y = 0.2f * RandomFraction() - 0.1f;
    offset.z = 0.2f * RandomFraction() - 0.1f;
    // The jitter is added before scaling and the sum is not renormalised, so the flame's speed
    // varies slightly around 14.
    request.velocity = (direction + offset) * kFlameSpeed;
    // The effect reports its particles to the car it holds.
    request.heldObject = CPObjectPtr(&m_car);
    if (CPEffectManager* manager = GetGameImports().effects)
        manager->SpawnEffect(request);
}

void CPPlayerWeapons::EjectCartridgeCase(CPGameObject* weapon)
{
    if (!weapon)
        return;
    EffectNode request;
    request.name = "gilze";
    request.position = WorldPosition(*weapon);
    // Cases fly back and up in the weapon's own frame, at 4 plus a random fraction times that
    // vector.
    request.velocity = TransformNormal({-1.0f, 0.0f, 2.0f}, weapon->Placement().GetWorldMatrix()) *
                       (4.0f + RandomFraction());
    request.vectorC = {0.0f, 0.0f, -24.8f};
    request.word1 = 0.2f;
    request.word2 = 0.0f;
    request.word3 = 1.0f + RandomFraction();
    if (CPEffectManager* manager = GetGameImports().effects)
        manager->SpawnEffect(request);
}

// --- The flame's hits -------------------------------------------------------------------

void CPPlayerWeapons::OnShotHit(CPShotHit& hit)
{
    CPLevel* level = GameLevel();
    // The shot's path for this step runs from previousPoint to currentPoint.
    const Vector3 segment = hit.currentPoint - hit.previousPoint;
    const float length = Length(segment);
    // A zero-length or NaN step casts no ray.
    if (!level || !(length > 0.0f))
        return;
    RayQuery ray;
    // The shooter, or this car when there is none, is ignored by the ray so that the flame does
    // not strike its source.
    ray.ignored = hit.shooter ? hit.shooter : &m_car;
    ray.origin = hit.previousPoint;
    ray.direction = segment * (1.0f / length);
    ray.length = length;
    if (!level->IntersectRayAll(ray))
        return;
    // The owner of the struck object is preferred, so the damage goes to the whole object rather
    // than to one of its parts.
    CPObject* struck = ray.hitOwner ? ray.hitOwner.Get() : ray.hitObject.Get();
    // Hits on the shooter or on this car are dropped, even when the ray reports them.
    if (!struck || struck == hit.shooter || struck == static_cast<CPObject*>(&m_car))
        return;
    // Collected for BurnHitSet, which burns everything in the set on the next weapon step and then
    // empties it.
    hitSet.Insert(struck);
    if (hit.life)
        *hit.life = 1000.0f;
}
