/*
 * Shows the race's current checkpoint by making its object visible, sending "say_show" to the
 * "main" category and pointing the checkpoint pointer at it.
 */
#include "core/GameObject.h"
#include "core/ObjectRegistry.h"
#include "game/GameImports.h"
#include "game/Level.h"

void CPLevel::ShowCheckPoint()
{
    // An index past the last checkpoint clears the shown object and the pointer's target.
    if (race.currentCheckpoint >= checkpoints.size()) {
        shownCheckpoint = CPObjectPtr();
        checkpointPointer.SetTarget(CPObjectPtr());
        return;
    }
    shownCheckpoint = checkpoints[race.currentCheckpoint].object;
    if (auto* shown = shownCheckpoint.As<CPGameObject>())
        shown->SetVisible(true);
    if (CPObjectRegistry* registry = GetGameImports().registry)
        registry->SendCommandByCategory("main", "say_show", "");
    checkpointPointer.SetTarget(shownCheckpoint);
}
