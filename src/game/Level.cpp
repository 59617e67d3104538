#include "game/Level.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Render/PRender.h"
#include "Render/QuadTreeNode.h"
#include "core/GameObject.h"
#include "core/GameSettings.h"
#include "core/LevelSlot.h"
#include "core/Log.h"
#include "game/EnemyObject.h"
#include "game/GameImports.h"
#include "game/LevelCar.h"
#include "game/LevelIndex.h"
#include "game/Spline.h"
#include "platform/Clock.h"

CPLevel::CPLevel() { race.lastRealTime = platform::Milliseconds(); }

CPLevel::~CPLevel()
{
    shownCheckpoint = CPObjectPtr();
    checkpointPointer.Clear();
    // The spatial indexes and the reference-only lists go before the
    // objects they refer to.
    m_quadTreeRoot.reset();
    DeleteHeld(m_branchRoot);
    firstObjects.clear();
    secondObjects.clear();
    speedZones.clear();
    checkpoints.clear();
    numberedObjects.clear();
    queries.ClearGrid();
    trackPoints.clear();
    DeleteTasks(false);
    // A retired level has let go of the drivers and the bonuses already;
    // by now they may be a newer level's.
    if (GameLevel() == this) {
        ReleaseDriverCars();
        DropBonuses();
    }
    cameraTarget = nullptr;
    DeleteEnemies();
    DeleteOwnedObjects();

    // A level destroyed after a newer one was made current leaves the newer
    // one current.
    LeaveLevelSlot();
}

void CPLevel::LeaveLevelSlot()
{
    // The renderer holds the sky, but it is this level's: left there it
    // would go on drawing and setting the clear colour after the level.
    // A newer level made since has loaded its own sky, which stays.
    CPLevelSlot* slot = GetGameImports().levels;
    if (!slot || !slot->Forget(this, this))
        return;
    if (CPRender* render = GetGameImports().render)
        render->DropSkyscape();
}

std::string CPLevel::FormatFloat(float value) const
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(value));
    return text;
}

std::int32_t CPLevel::LevelNumberFromName(const std::string& name)
{
    for (std::int32_t number = 1; number <= 10; ++number) {
        if (name == "level" + std::to_string(number))
            return number;
    }
    return 0;
}

void CPLevel::ResetLight()
{
    m_light = platform::Light();
    m_light.type = platform::LightType::Directional;
    m_light.diffuse = {0.99609375f, 0.99609375f, 0.99609375f, 0.0f};
    m_light.specular = m_light.diffuse;
    m_light.direction = {0.0f, 0.0f, -1.0f};
    m_light.range = 10000.0f;
}

void CPLevel::RegisterLight()
{
    if (CPRender* render = GetGameImports().render)
        render->GetLights().Add(m_light);
}

void CPLevel::SetWeaponPos(const Vector3& aimPoint, CPGameObject* target)
{
    if (auto* car = ObjectCast<CPLevelCar>(m_player.Get()))
        car->UpdateWeapon(aimPoint, target);
}
