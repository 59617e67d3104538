#pragma once

class CPGameObject;
class CPParticleSystem;

// The smoke of a car's exhaust pipe: the particle system of the car's child
// "exhaust", puffing slowly at idle and fast with the throttle open. It is
// only seen: its puffs draw from the visual random numbers and hit nothing.
namespace car_exhaust {

// Seconds between puffs at idle and with the throttle wide open.
constexpr float kIdleInterval = 0.4f;
constexpr float kOpenInterval = 0.06f;

// The system under the car's object, or null for a car without one.
CPParticleSystem* Find(CPGameObject* car);
// The interval a throttle in -1..1 asks for: forwards or in reverse, the
// pipe works as hard.
float IntervalFor(float throttle);
// Sets a car's exhaust (from Find, once) to the throttle; null does nothing.
void Follow(CPParticleSystem* exhaust, float throttle);

} // namespace car_exhaust
