/*
 * Builds the updater that runs a level's race each frame. The level steps the race, then the shot
 * manager steps every live shot, then the shots still live are added to the render's scene list.
 */
#include "game/RaceUpdater.h"

#include "Render/PRender.h"
#include "Render/RenderList.h"
#include "core/ObjUpdater.h"
#include "game/GameImports.h"
#include "game/Level.h"
#include "game/ShotManager.h"

CPObjectPtr MakeRaceUpdater(CPLevel& level)
{
    // The lambda keeps only this pointer, so it relies on the level still existing whenever it
    // runs.
    CPLevel* owner = &level;
    auto* updater = new CPObjUpdater(
        owner,
        [owner] {
            owner->UpdateRace();
            CPShotManager* shots = GetGameImports().shots;
            if (!shots)
                return;
            shots->Update();
            // Drawn after the step, so a shot that has just burst is not.
            CPObjectPtr scene;
            if (CPRender* render = GetGameImports().render)
                render->GetSceneObject(scene);
            if (auto* list = scene.As<CPRenderList>())
                shots->AddActiveTo(*list);
        },
        0);
    updater->SetPriority(kRaceUpdaterPriority);
    return CPObjectPtr(updater);
}
