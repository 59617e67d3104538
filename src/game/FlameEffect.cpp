/*
 * Turns each spawned instance into a shot of the kind given at construction, launched from the
 * instance's position with its velocity and held object; with no shot manager, nothing is
 * launched.
 */
#include "game/FlameEffect.h"

#include <utility>

#include "game/GameImports.h"
#include "game/ShotManager.h"

CPFlameEffect::CPFlameEffect(std::string shotKind) : m_shotKind(std::move(shotKind)) { m_untracked = true; }

void CPFlameEffect::SpawnInstance(CPInstanceDesc& instance)
{
    if (CPShotManager* manager = GetGameImports().shots)
        manager->Launch(m_shotKind, instance.position, instance.velocity, instance.word1,
                        instance.heldObject);
}
