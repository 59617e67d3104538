/*
 * A shot that spawns a named effect through the game's effect manager when started, then lives for
 * a set time counted on the frame clock. Init reads the effect name and the lifetime before it
 * hands the same parameters to the base shot.
 */
#include "game/EffectShot.h"

#include "Render/EffectManager.h"
#include "core/GameClock.h"
#include "core/Log.h"
#include "game/GameImports.h"

bool CPEffectShot::Init(const std::vector<std::string>& params)
{
    float lifetime = 0.0f;
    // The base Init runs only with three parameters or more and a lifetime that parses as 0 or
    // more.
    if (params.size() < 3 || !ParseNumber(params[1], lifetime) || lifetime < 0.0f) {
        LogLine("CPShot " + m_kindName +
                ": an effect shot needs an effect name, a lifetime of 0 or more and a sound");
        return false;
    }
    m_effectName = params[0] == "none" ? std::string() : params[0];
    m_lifetime = lifetime;
    return CPShot::Init(params);
}

CPObjectPtr CPEffectShot::Clone()
{
    auto* shot = new CPEffectShot();
    shot->CopySetupFrom(*this);
    shot->m_effectName = m_effectName;
    shot->m_lifetime = m_lifetime;
    return CPObjectPtr(shot);
}

void CPEffectShot::Start(const Vector3& position, const Vector3& direction, float value)
{
    CPShot::Start(position, direction, value);
    m_age = 0.0f;
    if (m_effectName.empty())
        return;
    CPEffectManager* manager = GetGameImports().effects;
    if (!manager)
        return;
    EffectNode request;
    request.name = m_effectName;
    request.position = position;
    request.velocity = direction;
    manager->SpawnEffect(request);
}

bool CPEffectShot::Update()
{
    m_age += GetFrameTime();
    // A lifetime of 0 ends the shot on its first update.
    return m_age < m_lifetime;
}
