/*
 * Runs a mine that is laid at its launch position and goes off under the first car to touch it.
 * Init reads six parameters and keeps the mine's own values only when they all parse and pass
 * their checks. Update adds the frame time to the mine's age and returns true every frame until
 * IsArmed holds and a car is found. CarOver tests the level's player first and then each opponent.
 * GoOff damages that car, lifts it by an impulse scaled to its mass and can launch a follow-up
 * blast through the weapon manager; Update returns false only on that frame.
 */
#include "game/MineShot.h"

#include "core/GameClock.h"
#include "core/Log.h"
#include "core/Singletons.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/ShotManager.h"
#include "physics/PhysicData.h"

namespace {

// Index 5 is never read here, but it is counted so the size check demands it, and the whole list
// goes on to CPShot::Init.
constexpr std::size_t kParamCount = 6;

// Returns true and fills car only for a CPPlayer that is not wrecked and whose own box meets the
// sphere. A null object, a non-player or a miss returns false and leaves car as it was.
bool Touches(const CPGameObject* object, const Vector3& point, float radius, CPPlayer*& car)
{
    // const_cast is needed because the out parameter is a non-const player pointer.
    auto* candidate = dynamic_cast<CPPlayer*>(const_cast<CPGameObject*>(object));
    if (!candidate || candidate->wrecked ||
        !candidate->Placement().GetOwnBox().IntersectsSphere(point, radius))
        return false;
    car = candidate;
    return true;
}

} // namespace

bool CPMineShot::Init(const std::vector<std::string>& params)
{
    // Fewer than six entries are refused; extra entries are allowed.
    if (params.size() < kParamCount) {
        LogLine("CPShot " + m_kindName +
                ": a mine needs arming time, radius, damage, blast kind, lift and sound");
        return false;
    }
    float armTime = 0.0f;
    float radius = 0.0f;
    float damage = 0.0f;
    float lift = 0.0f;
    // params[3] is text, so it is not parsed. An arming time of 0 and any damage or lift value,
    // negative ones too, pass these checks.
    if (!ParseNumber(params[0], armTime) || !ParseNumber(params[1], radius) ||
        !ParseNumber(params[2], damage) || !ParseNumber(params[4], lift) || armTime < 0.0f ||
        radius <= 0.0f) {
        LogLine("CPShot " + m_kindName +
                ": a mine's arming time must be a number of 0 or more, its radius above 0, damage and lift "
                "numbers");
        return false;
    }
    // The members change only after every check has passed, so a failed Init keeps the earlier
    // values.
    m_armTime = armTime;
    m_radius = radius;
    m_damage = damage;
    // "none" becomes an empty name, which makes GoOff skip the follow-up blast.
    m_blastKind = params[3] == "none" ? std::string() : params[3];
    m_lift = lift;
    // The base Init runs last, and its result is what the caller gets.
    return CPShot::Init(params);
}

CPObjectPtr CPMineShot::Clone()
{
    auto* shot = new CPMineShot();
    // m_age is not copied; Start sets it.
    shot->CopySetupFrom(*this);
    shot->m_armTime = m_armTime;
    shot->m_radius = m_radius;
    shot->m_damage = m_damage;
    shot->m_blastKind = m_blastKind;
    shot->m_lift = m_lift;
    return CPObjectPtr(shot);
}

void CPMineShot::Start(const Vector3& position, const Vector3& direction, float value)
{
    CPShot::Start(position, direction, value);
    // Arming counts from launch, so a reused mine starts unarmed again.
    m_age = 0.0f;
}

bool CPMineShot::Update()
{
    m_age += GetFrameTime();
    if (!IsArmed())
        return true;
    CPPlayer* car = CarOver();
    if (!car)
        return true;
    GoOff(*car);
    return false;
}

CPPlayer* CPMineShot::CarOver() const
{
    CPLevel* level = GetCurrentLevel();
    if (!level)
        return nullptr;
    CPPlayer* car = nullptr;
    // The human player's car wins when it overlaps the mine together with an opponent.
    if (Touches(level->GetPlayer(), m_startPosition, m_radius, car))
        return car;
    for (const CPGameObject* opponent : level->GetOpponents())
        if (Touches(opponent, m_startPosition, m_radius, car))
            return car;
    return nullptr;
}

void CPMineShot::GoOff(CPPlayer& car)
{
    // A launch value of 0 or more replaces the configured damage: 25 gives 25 damage, while -1
    // gives m_damage. A result of 0 or less deals no damage.
    const float value = m_launchValue >= 0.0f ? m_launchValue : m_damage;
    if (value > 0.0f)
        car.OnDamage(m_startPosition, m_startPosition, value, false, false);
    // The blast lifts the car from below the mine, off its centre, so it
    // comes down turned about as well.
    const CPPhysicData* data = car.Parts().GetPhysicData();
    if (data && m_lift > 0.0f)
        car.ApplyBodyImpulse(m_startPosition, Vector3{0.0f, 0.0f, m_lift * data->GetMass()});
    if (m_blastKind.empty())
        return;
    if (CPShotManager* manager = GetWeaponManager())
        manager->Launch(m_blastKind, m_startPosition, Vector3{0.0f, 0.0f, 1.0f}, kNoLaunchValue,
                        CPObjectPtr());
}
