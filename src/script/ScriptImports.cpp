/*
 * Gives the script functions the level held in the engine's level slot, or null.
 */
#include "script/ScriptImports.h"

#include "core/LevelSlot.h"

CPLevel* ScriptLevel()
{
    const CPLevelSlot* slot = ScriptServices().levels;
    return slot ? slot->GetLevel() : nullptr;
}
