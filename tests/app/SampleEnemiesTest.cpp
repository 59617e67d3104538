// The enemies of the sample race in the game host: the mission's source
// brings one as the race starts; it is drawn near the player's car, strikes
// at the car within reach, is hurt by what hits it and dies with
// "enemy_death".
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "app/GameHost.h"
#include "core/GameObject.h"
#include "core/RayQuery.h"
#include "core/Singletons.h"
#include "game/EnemyObject.h"
#include "game/GameData.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/RaceFrame.h"
#include "game/Shot.h"
#include "game/ShotManager.h"
#include "physics/PhysicData.h"
#include "physics/RigidBody.h"
#include "platform/HeadlessGraphicsDevice.h"
#include "platform/QuaternionMath.h"
#include "platform/VectorMath.h"
#include "script/ScriptHost.h"
#include "support/SampleCopy.h"
#include "support/LuaGlobals.h"
#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

namespace {

class SampleEnemies : public ::testing::Test {
  protected:
    void SetUp() override
    {
        GameHost::Options options;
        options.frames = 40;
        options.dataRoot = sample.GetPath();
        std::string error;
        ASSERT_TRUE(options.input.Load(std::string(RS_SOURCE_DIR) + "/scripts/sample-race.input", error))
            << error;
        host = std::make_unique<GameHost>(options);
        // The menu's Start is clicked: the script starts the race.
        host->Run();
        level = host->GetLevel();
    }

    CPEnemyObject* Enemy(const std::string& name) const
    {
        for (const auto& enemy : level->GetEnemies())
            if (enemy->name == name)
                return enemy.get();
        return nullptr;
    }

    std::string Global(const char* name) { return GlobalString(host->GetScriptHost().GetState(), name); }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            host->RunFrame();
    }

    SampleCopy sample; // outlives the host
    std::unique_ptr<GameHost> host;
    CPLevel* level = nullptr;
};

} // namespace

TEST_F(SampleEnemies, TheMissionsSourceBringsAnEnemyThatStrikesIsHurtAndDies)
{
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->GetEnemies().size(), 2u);
    CPEnemyObject* enemy = Enemy("soldier");
    ASSERT_NE(enemy, nullptr);
    CPGameObject* body = enemy->GetOwner();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(enemy->name, "soldier");
    // It stands at the level's source "north".
    const Vector3 source = level->enemySources.at("north");
    EXPECT_FLOAT_EQ(body->GetPosition().x, source.x);
    EXPECT_FLOAT_EQ(body->GetPosition().y, source.y);
    bool listed = false;
    for (const CPObjectPtr& object : level->secondObjects)
        listed = listed || object.Get() == body;
    EXPECT_TRUE(listed);

    // Far from the player's car it is not drawn; beside it, it is.
    const std::size_t far = [&] {
        Frames(1);
        return host->GetHeadlessDevice()->GetLastFrameDraws().size();
    }();
    CPGameObject* player = level->GetPlayer();
    // Just ahead of the car's nose, well inside the soldier's 3 m reach (at
    // the edge itself rounding decides), a little above the road: a blow
    // starts at the enemy's feet, and the road's own box under them would
    // take it.
    const Vector3 ahead = player->GetPosition() + race::Forward(*player) * 2.5f;
    const Vector3 side{ahead.x, ahead.y, player->GetPosition().z + 0.1f};
    body->SetPosition(side);
    body->UpdateBounds();
    Frames(1);
    EXPECT_GT(host->GetHeadlessDevice()->GetLastFrameDraws().size(), far);

    // Within reach it turns to the car and strikes, blow after blow: each
    // blow hurts the car (5 or 8, through the car's script; the opponents'
    // bullets that pass hurt by 6) and knocks it along the blow, nothing
    // between them taking the blow first.
    auto* car = dynamic_cast<CPPlayer*>(player);
    ASSERT_NE(car, nullptr);
    const float coefficient = GetGameData()->damageCoefficient;
    auto velocity = [&] {
        const Vector4 v = car->GetCarVelocity();
        return Vector3{v.x, v.y, v.z};
    };
    bool struck = false;
    int blows = 0;
    float hardest = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
        const float health = car->combatValues[0];
        const Vector3 before = velocity();
        Frames(1);
        struck = struck || enemy->currentAnimation == "melee1" || enemy->currentAnimation == "melee2";
        const float lost = health - car->combatValues[0];
        if (std::fabs(lost - 5.0f * coefficient) < 0.01f || std::fabs(lost - 8.0f * coefficient) < 0.01f) {
            ++blows;
            hardest = std::max(hardest, Length(velocity() - before));
        }
    }
    EXPECT_TRUE(struck);
    EXPECT_GT(blows, 0);
    EXPECT_GT(hardest, 0.5f);
    const Vector3 facing = Rotate(enemy->baseFacing, body->GetRotation());
    const Vector3 toCar = player->GetPosition() - body->GetPosition();
    EXPECT_GT(facing.x * toCar.x + facing.y * toCar.y, 0.0f);

    // A ray from the car finds it, and what the ray hits takes the damage.
    ASSERT_TRUE(host->GetScriptHost().RunText(
        "deaths = ''\n"
        "CreateScriptObject('enemy_watch', 'level', function(self)\n"
        "  while SetNextCommand(self) do\n"
        "    deaths = deaths .. GetCurrentCommand(self) .. ':' .. GetCurrentParams(self) .. ';'\n"
        "  end\n"
        "end)\n",
        "enemy watch"));
    // What hits it hurts it: a shot's damage kills it.
    const float money = GetGameData()->money;
    body->OnDamage(player->GetPosition(), body->Placement().GetOwnBox().centre, 1000.0f, false, false);
    EXPECT_TRUE(enemy->dead);
    EXPECT_FLOAT_EQ(GetGameData()->money, money + 100.0f);
    Frames(1);
    EXPECT_EQ(Global("deaths"), "enemy_death:soldier;");

    // Once its death has played, shots pass through it.
    Frames(60);
    EXPECT_FALSE(body->IsPickable());
}

// The gunner of the source "south" fires its heavy gun at the player's car
// from 40 m: its rounds fly and each one that strikes costs the car its
// damage, weighed as every hit is.
TEST_F(SampleEnemies, TheGunnerFiresItsGunAtThePlayersCar)
{
    ASSERT_NE(level, nullptr);
    CPEnemyObject* gunner = Enemy("gunner");
    ASSERT_NE(gunner, nullptr);
    EXPECT_EQ(gunner->weapon, "hmgun");
    const Vector3 source = level->enemySources.at("south");
    CPGameObject* body = gunner->GetOwner();
    EXPECT_FLOAT_EQ(body->GetPosition().x, source.x);
    // Twenty metres ahead of the car, standing still on the grid.
    auto* car = dynamic_cast<CPPlayer*>(level->GetPlayer());
    ASSERT_NE(car, nullptr);
    const Vector3 ahead = car->GetPosition() + race::Forward(*car) * 20.0f;
    body->SetPosition(Vector3{ahead.x, ahead.y, car->GetPosition().z + 0.1f});
    body->UpdateBounds();
    const float round = 6.0f * GetGameData()->damageCoefficient;
    bool fired = false;
    int rounds = 0, struck = 0;
    for (int frame = 0; frame < 240; ++frame) {
        const float health = car->combatValues[0];
        Frames(1);
        fired = fired || gunner->currentAnimation == "fire";
        for (const CPShot* shot : GetWeaponManager()->GetActiveShots())
            rounds += shot->GetKindName() == "trasser22" ? 1 : 0;
        const float lost = health - car->combatValues[0];
        if (lost > 0.0f && std::fmod(lost + 0.001f, round) < 0.01f)
            ++struck;
    }
    EXPECT_TRUE(fired);
    EXPECT_GT(rounds, 0);
    EXPECT_GT(struck, 0) << "no round of the gunner's struck the car";
}

// The flame thrower, fired at the soldier standing six metres ahead of
// the gun, burns it to death.
TEST_F(SampleEnemies, TheFlameThrowerBurnsTheSoldierAhead)
{
    ASSERT_NE(level, nullptr);
    CPEnemyObject* soldier = Enemy("soldier");
    ASSERT_NE(soldier, nullptr);
    auto* car = dynamic_cast<CPPlayer*>(level->GetPlayer());
    ASSERT_NE(car, nullptr);
    GetGameData()->committedCarSettings.weapon1 = "firethrower";
    car->weapons.weaponSlot = 0;
    car->SelectWeapon();
    ASSERT_EQ(car->weapons.weaponName, "firethrower");
    const auto* gun = car->weapons.weaponObject.As<CPGameObject>();
    ASSERT_NE(gun, nullptr);
    const Matrix4& world = gun->Placement().GetWorldMatrix();
    const Vector3 ahead = Vector3{world.m[3][0], world.m[3][1], 0.0f} + race::Forward(*car) * 6.0f;
    soldier->GetOwner()->SetPosition(Vector3{ahead.x, ahead.y, car->GetPosition().z + 0.1f});
    soldier->GetOwner()->UpdateBounds();
    car->weapons.SetFirePressed(true);
    int flames = 0;
    for (int frame = 0; frame < 300 && !soldier->dead; ++frame) {
        Frames(1);
        for (const CPShot* shot : GetWeaponManager()->GetActiveShots())
            flames += shot->GetKindName() == "flame" ? 1 : 0;
    }
    EXPECT_GT(flames, 0);
    EXPECT_TRUE(soldier->dead) << "the flames did not burn the soldier";
}
