#pragma once

#include <memory>

#include "DynamicSky/SkyImports.h"
#include "core/LevelSlot.h"
#include "core/Singletons.h"
#include "core/ServiceOverride.h"
#include "game/GameImports.h"
#include "script/ScriptImports.h"

// A place for the current level in a test that makes a level without the
// engine's services (which hold one of their own): installed while this
// lives, unless services hold one already.
class LevelSlotScope {
  public:
    LevelSlotScope()
    {
        if (GetLevelSlot())
            return;
        m_own = std::make_unique<CPLevelSlot>();
        m_installed = std::make_unique<ServiceOverride<GetLevelSlot, SetLevelSlot>>(m_own.get());
        m_sky = std::make_unique<ImportOverride<&SkyImports::levels>>(m_own.get());
        m_game = std::make_unique<ImportOverride<&GameImports::levels>>(m_own.get());
        m_scripts = std::make_unique<ImportOverride<&ScriptImports::levels>>(m_own.get());
    }

    LevelSlotScope(const LevelSlotScope&) = delete;
    LevelSlotScope& operator=(const LevelSlotScope&) = delete;

  private:
    std::unique_ptr<CPLevelSlot> m_own;
    std::unique_ptr<ServiceOverride<GetLevelSlot, SetLevelSlot>> m_installed;
    // The sky, the game and the scripts find their level through the same slot.
    std::unique_ptr<ImportOverride<&SkyImports::levels>> m_sky;
    std::unique_ptr<ImportOverride<&GameImports::levels>> m_game;
    std::unique_ptr<ImportOverride<&ScriptImports::levels>> m_scripts;
};
