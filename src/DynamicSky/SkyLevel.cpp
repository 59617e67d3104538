/*
 * Finds the sky's level through the imported level slot, or null without a slot.
 */
#include "DynamicSky/SkyLevel.h"

#include "DynamicSky/SkyImports.h"
#include "core/LevelSlot.h"

CPSkyLevel* GetSkyLevel()
{
    const CPLevelSlot* slot = GetSkyImports().levels;
    return slot ? slot->GetSky() : nullptr;
}
