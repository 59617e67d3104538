/*
 * Finds a car's exhaust particle system and sets its puff interval from the throttle.
 */
#include "game/CarExhaust.h"

#include <algorithm>
#include <cmath>

#include "Render/ParticleSystem.h"
#include "core/GameObject.h"

namespace car_exhaust {

CPParticleSystem* Find(CPGameObject* car)
{
    auto* pipe = car ? car->FindObjectInTree("exhaust").As<CPGameObject>() : nullptr;
    return pipe ? pipe->Parts().GetRenderObject().As<CPParticleSystem>() : nullptr;
}

float IntervalFor(float throttle)
{
    // A non-finite throttle counts as closed. A throttle of -0.5 gives 0.4 + (0.06 - 0.4) * 0.5 =
    // 0.23 s.
    const float open = std::isfinite(throttle) ? std::min(1.0f, std::fabs(throttle)) : 0.0f;
    return kIdleInterval + (kOpenInterval - kIdleInterval) * open;
}

void Follow(CPParticleSystem* exhaust, float throttle)
{
    if (exhaust)
        exhaust->SetInterval(IntervalFor(throttle));
}

} // namespace car_exhaust
