/*
 * Keeps a computer driver's picture of its car and the track up to date. Update takes the
 * per-frame report, SetLine stores one of the three lines and reloads the level's splines, and
 * ReleaseCar drops the driver's hold on its car, which the destructor also does.
 */
#include "game/AIVehicle.h"

#include <cmath>

#include "core/GameClock.h"
#include "core/GameObject.h"
#include "core/Singletons.h"
#include "game/Level.h"
#include "physics/PhysicData.h"

AI_Vehicle::AI_Vehicle() : clock(static_cast<float>(GetGameClock().gameTime)) {}

AI_Vehicle::~AI_Vehicle() { ReleaseCar(); }

void AI_Vehicle::Update(CPGameObject* sceneObject, const Vector3& direction, float signedSpeed,
                        CPObjectPtr newCar, std::int32_t newRangeMin, std::int32_t newRangeMax)
{
    // The range is taken from every report, even one whose scene object is null.
    rangeMin = newRangeMin;
    rangeMax = newRangeMax;
    if (sceneObject) {
        const CPPhysicData* physics = sceneObject->Parts().GetPhysicData();
        body = physics ? physics->GetRigidBody() : nullptr;
        position = sceneObject->GetPosition();
    }
    // A vertical or zero direction has no ground heading; normalising it
    // would give NaN and poison every later steering decision.
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // Only the ground part is normalised, so the heading lies flat: direction (3, 4, 5) has ground
    // length 5 and gives heading (0.6, 0.8, 0).
    heading = length > 1e-6f && std::isfinite(length)
                  ? Vector3{direction.x / length, direction.y / length, 0.0f}
                  : Vector3{0.0f, 0.0f, 0.0f};
    // The speed kept is unsigned, so -12 and 12 both give 12; a NaN or infinite speed counts as
    // standing still.
    speed = std::isfinite(signedSpeed) ? std::fabs(signedSpeed) : 0.0f;
    car = newCar;
    const CPLevel* level = GetCurrentLevel();
    // Update only ever sets this, never clears it, so once a report arrives during a reversed race
    // the driver stays reversed.
    if (level && level->race.reversed)
        reversed = true;
}

void AI_Vehicle::SetLine(std::int32_t which, CPLine* line)
{
    switch (which) {
    case kPathLine:
        pathLine = line;
        break;
    case kLeftLine:
        leftLine = line;
        break;
    case kRightLine:
        rightLine = line;
        break;
    default:
        break;
    }
    // The splines are refreshed even for an unknown line index, and with no current level all
    // three become null.
    const CPLevel* level = GetCurrentLevel();
    pathSpline = level ? level->GetPathSpline() : nullptr;
    leftBorder = level ? level->GetLeftBorder() : nullptr;
    rightBorder = level ? level->GetRightBorder() : nullptr;
}

void AI_Vehicle::ReleaseCar()
{
    if (car)
        car = CPObjectPtr();
}
