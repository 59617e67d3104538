/*
 * Drives the AI cars each frame. CPAIManager owns the opponent and traffic drivers, which
 * AddOpponent and AddTraffic create and ClearDrivers deletes. Step passes each driver that has a
 * car through Decide, then Unwedge, then Apply, and afterwards hands the opponents to
 * ai_gunner::Step for their guns. Decide finds the driver's place on its path spline, aims some
 * lines ahead, shifted sideways to pass a slower car, and turns the heading error into steering
 * and a target speed. Unwedge swaps in a spell of reversing once a car has pushed throttle while
 * slow for long enough, and Apply writes the result into whichever control type the car object
 * has.
 */
#include "game/AIManager.h"

#include <algorithm>
#include <cmath>

#include "core/GameClock.h"
#include "core/ObjectCast.h"
#include "game/AIGunner.h"
#include "game/AIVehicle.h"
#include "game/Car.h"
#include "game/DriverControls.h"
#include "game/Player.h"
#include "game/PlayerControls.h"
#include "game/Spline.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Brings an angle into (-pi, pi]. fmod keeps its argument's sign, so one correction suffices: 5
// rad stays 5 after fmod, then becomes 5 - 2pi, about -1.28.
float WrapAngle(float angle)
{
    angle = std::fmod(angle, 2.0f * kPi);
    if (angle > kPi)
        angle -= 2.0f * kPi;
    else if (angle <= -kPi)
        angle += 2.0f * kPi;
    return angle;
}

// Only the brake is set; throttle and steering keep CPDriverCommand's defaults.
CPDriverCommand Stop()
{
    CPDriverCommand command;
    command.brake = true;
    return command;
}

// The line `count` lines further on in the direction the driver travels:
// towards previous lines normally, towards next lines on a reversed level.
const CPLine* LineAhead(const CPLine* line, int count, bool reversed)
{
    // Stops at the end of an open path, so asking for more lines than remain returns the last line
    // rather than null.
    for (int i = 0; i < count; ++i) {
        const CPLine* following = reversed ? line->next : line->previous;
        if (!following)
            break;
        line = following;
    }
    return line;
}

// A car the race holds does not move whatever its driver wants.
bool Held(CPObject* carObject)
{
    // Objects that are not a CPPlayer cast to null and are never held.
    const CPPlayer* player = ObjectCast<CPPlayer>(carObject);
    return player && player->IsLocked();
}

} // namespace

CPAIManager::CPAIManager() { SetPriority(kPriority); }

CPAIManager::~CPAIManager() { ClearDrivers(); }

AI_Vehicle* CPAIManager::AddOpponent()
{
    // The manager keeps ownership; the returned pointer is valid until ClearDrivers deletes it.
    m_opponents.push_back(new AI_Vehicle());
    return m_opponents.back();
}

AI_Vehicle* CPAIManager::AddTraffic()
{
    m_traffic.push_back(new AI_Vehicle());
    return m_traffic.back();
}

AI_Vehicle* CPAIManager::GetOpponent(std::size_t index) const
{
    return index < m_opponents.size() ? m_opponents[index] : nullptr;
}

void CPAIManager::ClearDrivers()
{
    // Within each list, every driver releases its car before any driver is deleted.
    for (std::vector<AI_Vehicle*>* list : {&m_opponents, &m_traffic}) {
        for (AI_Vehicle* driver : *list)
            driver->ReleaseCar();
        for (AI_Vehicle* driver : *list)
            delete driver;
        list->clear();
    }
}

void CPAIManager::Step()
{
    // Disabled, neither driving nor gunnery runs; with traffic off, only the opponents drive.
    if (!m_enabled)
        return;
    for (const std::vector<AI_Vehicle*>* list : {&m_opponents, &m_traffic}) {
        if (list == &m_traffic && !m_trafficOn)
            continue;
        for (AI_Vehicle* driver : *list) {
            if (!driver->car)
                continue;
            const CPDriverCommand decided = Decide(*driver, this);
            // A held car still receives its decided command, and its wedge timer is reset.
            Apply(Unwedge(*driver, decided, GetFrameTime(), Held(driver->car.Get())), driver->car.Get());
        }
    }
    ai_gunner::Step(m_opponents);
}

// Only cars that are slower than the driver and have a car count, and only when strictly ahead,
// nearer than kPassAhead and within kPassWidth to either side; the nearest of these decides. A car
// on the left (across > 0) gives a shift of kPassShift to the right, and the reverse; the result
// is zero when none qualifies.
Vector3 CPAIManager::PassingShift(const AI_Vehicle& driver) const
{
    const Vector3 h = driver.heading;
    const Vector3 left{-h.y, h.x, 0.0f};
    float nearest = kPassAhead;
    Vector3 shift{};
    for (const std::vector<AI_Vehicle*>* list : {&m_opponents, &m_traffic}) {
        for (const AI_Vehicle* other : *list) {
            if (other == &driver || !other->car || other->speed >= driver.speed)
                continue;
            const float dx = other->position.x - driver.position.x;
            const float dy = other->position.y - driver.position.y;
            const float along = dx * h.x + dy * h.y;
            const float across = dx * left.x + dy * left.y;
            if (along <= 0.0f || along >= nearest || std::fabs(across) > kPassWidth)
                continue;
            nearest = along;
            // Past it on the side it leaves more room.
            const float side = across > 0.0f ? -kPassShift : kPassShift;
            shift = {left.x * side, left.y * side, 0.0f};
        }
    }
    return shift;
}

CPDriverCommand CPAIManager::Decide(AI_Vehicle& driver, const CPAIManager* others)
{
    // A missing or empty path makes the car brake.
    if (!driver.pathSpline || !driver.pathSpline->GetFirstLine())
        return Stop();
    float offset = kSearchHalfSize;
    driver.pathSpline->FindClosestSegment(driver.position, offset, 0, driver.pathLine, 0);
    if (!driver.pathLine)
        return Stop();

    // A lookAhead of 2.5 line lengths rounds to 3 lines; the result is never below 1.
    const int linesAhead =
        std::max(1, static_cast<int>(std::lround(driver.lookAhead / CPSpline::kLineLength)));
    const CPLine* target = LineAhead(driver.pathLine, linesAhead, driver.reversed);
    const Vector3 shift = others ? others->PassingShift(driver) : Vector3{};
    const float dx = target->centre.x + shift.x - driver.position.x;
    const float dy = target->centre.y + shift.y - driver.position.y;
    // Right on the target point the line's own direction is the aim.
    float wanted =
        dx * dx + dy * dy > 1.0f ? std::atan2(dy, dx) : target->angle + (driver.reversed ? kPi : 0.0f);
    // A car with no known heading is taken to face its aim.
    const bool headingKnown = driver.heading.x != 0.0f || driver.heading.y != 0.0f;
    const float error =
        headingKnown ? WrapAngle(wanted - std::atan2(driver.heading.y, driver.heading.x)) : 0.0f;

    CPDriverCommand command;
    // The error counts anticlockwise; the car steers right for positive values.
    command.steering = -std::clamp(kSteeringGain * error, -kMaxSteering, kMaxSteering);
    // An error of pi/4 gives 0.5, so half of kTurnSlowdown comes off the cruise speed; pi/2 or
    // more takes all of it.
    const float sharpness = std::min(std::fabs(error) / (0.5f * kPi), 1.0f);
    const float targetSpeed = kCruiseSpeed * (1.0f - kTurnSlowdown * sharpness);
    // Between the target speed and the target plus kBrakeMargin the throttle clamps to 0 without
    // braking, so the car coasts.
    if (driver.speed > targetSpeed + kBrakeMargin) {
        command.brake = true;
        return command;
    }
    // Throttle rises linearly with the shortfall and is full once the car is kThrottleRange or
    // more below the target.
    command.throttle = std::clamp((targetSpeed - driver.speed) / kThrottleRange, 0.0f, 1.0f);
    return command;
}

CPDriverCommand CPAIManager::Unwedge(AI_Vehicle& driver, const CPDriverCommand& decided, float dt, bool held)
{
    // While held, or on a zero or NaN frame time, the command passes through; backOffLeft does not
    // count down then.
    if (held || !(dt > 0.0f)) {
        driver.wedgedTime = 0.0f;
        return decided;
    }
    // While backing off, the car gets full reverse with the decided steering negated.
    if (driver.backOffLeft > 0.0f) {
        driver.backOffLeft -= dt;
        CPDriverCommand back;
        back.throttle = -1.0f;
        back.steering = -decided.steering;
        return back;
    }
    // Time counts as wedged only while throttle is asked and speed is below kWedgedSpeed; any
    // other frame restarts the count.
    if (decided.throttle <= 0.0f || driver.speed >= kWedgedSpeed) {
        driver.wedgedTime = 0.0f;
        return decided;
    }
    driver.wedgedTime += dt;
    // The reverse starts on the next frame; this frame still returns the decided command.
    if (driver.wedgedTime >= kWedgedTime) {
        driver.wedgedTime = 0.0f;
        driver.backOffLeft = kBackOffTime;
    }
    return decided;
}

bool CPAIManager::Apply(const CPDriverCommand& command, CPObject* carObject)
{
    // The casts are tried in this order and the first match takes the command; false means none
    // matched, which Step does not check.
    if (CPCar* car = ObjectCast<CPCar>(carObject)) {
        car->SetControls(command.throttle, command.steering);
        car->SetBrake(command.brake);
        return true;
    }
    if (CPPlayer* player = ObjectCast<CPPlayer>(carObject)) {
        CPPlayerControls controls(*player);
        controls.SetControls(command.throttle, command.steering);
        controls.SetBrake(command.brake);
        return true;
    }
    if (CPDriverControls* controls = ObjectCast<CPDriverControls>(carObject)) {
        controls->SetControls(command.throttle, command.steering);
        controls->SetBrake(command.brake);
        return true;
    }
    return false;
}
