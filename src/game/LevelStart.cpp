/*
 * Starts or restarts a level's race. It resets the race state, registers the physics world, a
 * fresh race updater and the AI with the kernel, sets the camera and render passes, and activates
 * the player, opponents and scene. It then sends the money to the game menu, readies round and lap
 * data, builds the track and spawns enemies last.
 */
#include <cstdio>

#include "Render/PRender.h"
#include "core/GameClock.h"
#include "core/GameObject.h"
#include "core/Kernel.h"
#include "core/ObjectRegistry.h"
#include "game/AIManager.h"
#include "game/Camera.h"
#include "game/GameData.h"
#include "game/GameImports.h"
#include "game/Level.h"
#include "game/RaceUpdater.h"
#include "physics/PhysicsWorld.h"
#include "platform/Math.h"

namespace {

constexpr std::int32_t kMainCameraPass = 16;
constexpr std::int32_t kFarCameraPass = 120;
constexpr std::int32_t kIdentityPass = 17;
constexpr int kActivationPriority = 200;

// Does nothing without a kernel or a task, so a missing AI manager or physics world is skipped
// quietly.
void AddToKernel(CPTask* task)
{
    CPKernel* kernel = GetGameImports().kernel;
    if (!kernel || !task)
        return;
    CPObjectPtr listed(task);
    kernel->AddTask(listed);
}

// Rounds count from 1: round 3 zeroes roundTimes[2] if it exists, otherwise one zero is appended
// at the end; a round of 0 or below leaves the times alone. Only the first five countdowns of each
// lap record are reset to the round time.
void ReadyGameData(CPGameData& data)
{
    const std::int32_t round = data.currentRound;
    if (round >= 1) {
        const auto index = static_cast<std::size_t>(round - 1);
        if (index < data.roundTimes.size())
            data.roundTimes[index] = 0.0f;
        else
            data.roundTimes.push_back(0.0f);
    }
    for (auto& entry : data.lapRecords) {
        std::vector<float>& countdowns = entry.second.countdowns;
        for (std::size_t i = 0; i < 5 && i < countdowns.size(); ++i)
            countdowns[i] = data.roundTime;
    }
}

} // namespace

void CPLevel::Start()
{
    const GameImports& services = GetGameImports();
    race.requiredPlace = 0;
    race.raceDecided = false;
    // -1 marks each of the three places as not yet taken.
    race.places = {-1, -1, -1};
    race.fixedStepRemainder = 0.0f;
    SetFrameTime(0.0f);

    CPAIManager* ai = services.ai;
    CPPhysicsWorld* world = services.physics;
    if (ai)
        ai->SetPriority(CPAIManager::kPriority);
    if (world) {
        world->SetPriority(CPPhysicsWorld::kPriority);
        AddToKernel(world);
    }

    auto* camera = m_camera.As<CPCamera>();
    if (camera) {
        camera->SetMainCameraPass(kMainCameraPass);
        camera->SetFarCameraPass(kFarCameraPass);
        cameraSubject.SetCar(GetPlayer());
        camera->SetSubject(&cameraSubject);
    }
    if (CPRender* render = services.render) {
        render->SetPassMatrix(IdentityMatrix(), kIdentityPass);
        const Vector4 light{m_light.direction.x, m_light.direction.y, m_light.direction.z, 0.0f};
        // A shadow matrix for the light's direction, w 0, onto the plane with normal -z through
        // the origin, stored for the main camera pass.
        render->SetPassMatrix(ShadowMatrix(light, Plane{0.0f, 0.0f, -1.0f, 0.0f}), kMainCameraPass);
    }

    // A level started again gets a fresh updater; the old one leaves the
    // kernel first.
    DeleteTasks(true);
    // Slot 0 was emptied by DeleteTasks just above, so the new updater never shares the kernel
    // with the old one.
    tasks[0] = MakeRaceUpdater(*this);
    AddToKernel(tasks[0].As<CPTask>());
    AddToKernel(ai);

    stopped = false;
    if (CPGameObject* player = GetPlayer())
        player->Activate(kActivationPriority);
    // The opponents come to life with the player's car: the scripts their
    // scene files name learn their addresses (to arm them and take their
    // hits), and the tear-down deactivates them again.
    for (CPGameObject* opponent : GetOpponents())
        if (opponent)
            opponent->Activate(kActivationPriority);
    if (auto* scene = m_levelScene.As<CPGameObject>())
        scene->Activate(kActivationPriority);

    race.levelFailedCountdown = kLevelTimeLimit;
    // A level driven in reverse meets its last gate first.
    race.currentCheckpoint = race.reversed && !checkpoints.empty() ? checkpoints.size() - 1 : 0;

    CPGameData* data = services.gameData;
    if (CPObjectRegistry* registry = services.registry) {
        char money[64];
        // Money goes to the menu with two decimals, as 0.00 without game data.
        std::snprintf(money, sizeof(money), "%.2f", data ? static_cast<double>(data->money) : 0.0);
        registry->SendCommandByName("gamemenu", "set_money", money);
        registry->SendCommandByName("gamemenu", "init_game_interface", "");
    }
    if (data)
        ReadyGameData(*data);

    InitRaceTrack();
    race.elapsedTime = 0.0f;
    race.startClock = 0.0f;
    // The mission list, read after the level, knows the enemies' sources.
    SpawnEnemies();
}
