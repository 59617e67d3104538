#pragma once

#include "core/Imports.h"
#include "core/LevelSlot.h"

class CPAIManager;
class CPEffectManager;
class CPGameData;
class CPKernel;
class CPMaterialLibrary;
class CPObjectRegistry;
class CPPhysicsWorld;
class CPRender;
class CPRenderObjectLoader;
class CPShotManager;
class CPSoundManager;

// What the game reaches of the engine's services (core/Imports.h): the
// renderer, its material library and scene loader, which a level's scenery,
// cars and shots are made with; the object registry the scripts' objects
// are found in; the kernel a race's tasks run on; the effect and sound
// managers; the physics world the level's bodies go into; the game data
// (profile, money, records); the shot manager; the AI manager that drives
// the computer's cars; and the level slot, which holds the level in play
// (GameLevel reads it).
struct GameImports {
    CPRender* render = nullptr;
    CPMaterialLibrary* materials = nullptr;
    CPRenderObjectLoader* loader = nullptr;
    CPObjectRegistry* registry = nullptr;
    CPKernel* kernel = nullptr;
    CPEffectManager* effects = nullptr;
    CPSoundManager* sounds = nullptr;
    CPPhysicsWorld* physics = nullptr;
    CPGameData* gameData = nullptr;
    CPShotManager* shots = nullptr;
    CPAIManager* ai = nullptr;
    CPLevelSlot* levels = nullptr;
};

inline const GameImports& GetGameImports() { return Imports<GameImports>(); }

// The level in play: the one the slot holds, which changes as levels are
// loaded and leave, so it is read anew each time; null while there is no
// slot or no level in it.
inline CPLevel* GameLevel()
{
    const CPLevelSlot* slot = GetGameImports().levels;
    return slot ? slot->GetLevel() : nullptr;
}
