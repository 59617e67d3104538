/*
 * Tests the combat, weapon and difficulty script bindings through the race fixture. Each test sets
 * up the fixture's player, game data, level or shot list, runs Lua through Do, and then checks the
 * engine state it changed. Commands the bindings send are read with Drain, which also empties that
 * queue, so each check sees only the calls since the last drain. Sound and physics tests install
 * their own services for the length of the test. Tests that delete the player's tree null the
 * fixture's player pointer afterwards.
 */
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <optional>

#include "RaceScriptFixture.h"
#include "Sound/NSound.h"
#include "Sound/SoundManager.h"
#include "physics/PhysicData.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/Math.h"
#include "platform/HeadlessSoundDevice.h"
#include "support/WaveFiles.h"
#include "core/ServiceOverride.h"

namespace {

using Commands = std::vector<std::string>;

TEST_F(RaceScriptTest, DamagePlayerWarnsAtTwentyAndReportsTheDeathOnce)
{
    // Each row sets the coefficient, health and combat flag, then splices amount into the Lua
    // source, so numeric strings, nil, NaN and math.huge reach DamagePlayer as real Lua values.
    struct Case {
        float coefficient;
        float health;
        const char* amount;
        bool answer;
        float healthAfter;
        Commands main;   // say_critical and player_dead
        bool flagBefore; // the car's combat flag
    };
    // Damage is amount times coefficient: 2.5 at coefficient 2 takes 25 to 20, which crosses into
    // the critical band and warns, while 4 leaves 21 and stays silent. Starting at 20 never warns
    // again. A result below 0 kills and is clamped to 0, but exactly 0 still lives. The string
    // '15' counts as 15, and -5 adds health. math.huge both warns and kills in one call.
    const Case cases[] = {
        {1.0f, 25.0f, "5", true, 20.0f, {"say_critical()"}, false},
        {1.0f, 25.0f, "4", true, 21.0f, {}, false},
        {2.0f, 25.0f, "2.5", true, 20.0f, {"say_critical()"}, false},
        {1.0f, 20.0f, "5", true, 15.0f, {}, false}, // already critical
        {1.0f, 10.0f, "10", true, 0.0f, {}, false}, // exactly 0 still lives
        {1.0f, 10.0f, "11", false, 0.0f, {"player_dead()"}, false},
        {1.0f, 10.0f, "11", false, 0.0f, {}, true}, // reported before
        {1.0f, 30.0f, "'15'", true, 15.0f, {"say_critical()"}, false},
        {1.0f, 30.0f, "nil", true, 30.0f, {}, false},
        {1.0f, 30.0f, "0/0", true, 30.0f, {}, false}, // not a number: ignored
        {1.0f, 30.0f, "math.huge", false, 0.0f, {"say_critical()", "player_dead()"}, false},
        {1.0f, 30.0f, "-5", true, 35.0f, {}, false},
    };
    // Exposes the fixture's player to Lua as car, so DamagePlayer(car, …) hits the object whose
    // fields the rows check.
    SetGlobal("car", player);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        data.damageCoefficient = c.coefficient;
        player->combatValues[0] = c.health;
        player->combatFlag = c.flagBefore;
        Do(std::string("answer = DamagePlayer(car, ") + c.amount + ")");
        EXPECT_EQ(GlobalBool("answer"), c.answer);
        EXPECT_FLOAT_EQ(player->combatValues[0], c.healthAfter);
        EXPECT_EQ(Drain(mainScript), c.main);
        // Every call but the NaN one tells the menu to refresh, including nil, which leaves the
        // health unchanged.
        const bool ignored = std::string(c.amount) == "0/0";
        EXPECT_EQ(Drain(menu), ignored ? Commands{} : Commands{"update_game_interface()"});
        // The flag is set by the first death and then stays set; a flag that is already set stops
        // player_dead from being sent again (row seven).
        EXPECT_EQ(player->combatFlag, c.flagBefore || !c.answer);
    }
    // The difficulty weighs only the damage the player's own car takes: a
    // rival hit by the player loses the damage as given, and a repair
    // gives back what it says.
    CPPlayer rival;
    // The rival is not the fixture's player, so its 10 is not halved: 60 - 10 = 50. The player
    // loses 10 × 0.5 = 5 and drops to 55.
    rival.side = CPPlayer::kDarkSide;
    rival.combatValues[0] = 60.0f;
    data.damageCoefficient = 0.5f;
    player->combatValues[0] = 60.0f;
    SetGlobal("rival", &rival);
    Do("DamagePlayer(rival, 10); DamagePlayer(car, 10)");
    EXPECT_FLOAT_EQ(rival.combatValues[0], 50.0f);
    EXPECT_FLOAT_EQ(player->combatValues[0], 55.0f);
    // The repair is not scaled: 55 + 10 = 65, where halving it would have given 60.
    Do("DamagePlayer(car, -10)");
    EXPECT_FLOAT_EQ(player->combatValues[0], 65.0f);
    // Empties the menu queue so the check after the nil call sees only what that call sent.
    Drain(menu);
    // A null car is alive and nothing is sent.
    Do("answer = DamagePlayer(nil, 100)");
    EXPECT_TRUE(GlobalBool("answer"));
    EXPECT_TRUE(Drain(menu).empty());
}

// The health is the scripts' wear; the race counts the car wrecked only
// from the blow that takes the last of it, and whole again once health is
// given back, which the car bindings read.
TEST_F(RaceScriptTest, DamagePlayerWrecksTheCarForTheRaceOnlyWhenTheHealthIsGone)
{
    SetGlobal("car", player);
    data.damageCoefficient = 1.0f;
    player->combatValues[0] = 30.0f;
    struct Step {
        const char* amount;
        float damage;
    };
    // Health starts at 30: 30-10=20 and 20-20=0 both leave damage at 0. The next 1 takes it below
    // 0 and sets damage to 100, and further hits keep it there. A -1 brings health back above 0
    // and damage drops back to 0.
    const Step steps[] = {
        {"10", 0.0f},  // worn, not wrecked
        {"20", 0.0f},  // exactly nothing left still drives
        {"1", 100.0f}, // the last of it: wrecked
        {"5", 100.0f}, // a wreck hit again stays a wreck
        {"-1", 0.0f},  // health given back: whole for the race
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.amount);
        Do(std::string("DamagePlayer(car, ") + step.amount + ")");
        EXPECT_FLOAT_EQ(player->damage, step.damage);
        Do("dead = IsPlayerDead(); damage = GetPlayerDamage()");
        // IsPlayerDead reads the same damage value, so it is true exactly when damage has reached
        // 100.
        EXPECT_EQ(GlobalBool("dead"), step.damage >= 100.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(GlobalNumber("damage")), step.damage);
    }
}

// Shot fires a known shot kind from an object-relative point; the start point is the offset added
// to the object's position, here (10,20,30) plus (1,2,3) giving (11,22,33).
TEST_F(RaceScriptTest, ShotFiresFromAPointInTheObjectsOwnSpaceUnlessTheLevelStopped)
{
    // Registers bullet as a shot kind; the unknown kind rocket below fires nothing.
    Kind("bullet");
    CPGameObject gun("gun");
    gun.SetPosition({10, 20, 30});
    gun.UpdateBounds();
    SetGlobal("gun", &gun);

    // The trailing 7, 8, 9 are extra arguments; only the start point and the launch value are
    // checked.
    Do("Shot('bullet', gun, 1, 2, 3, 7, 8, 9)");
    ASSERT_EQ(ActiveKinds(), std::vector<std::string>{"bullet"});
    const CPShot* shot = shots.GetActiveShots()[0];
    EXPECT_FLOAT_EQ(shot->GetStartPosition().x, 11.0f);
    EXPECT_FLOAT_EQ(shot->GetStartPosition().y, 22.0f);
    EXPECT_FLOAT_EQ(shot->GetStartPosition().z, 33.0f);
    EXPECT_FLOAT_EQ(shot->GetLaunchValue(), -1.0f);

    // Nothing is fired without an object, for an unknown kind, or from a
    // point that is not a number.
    Do("Shot('bullet', nil, 1, 2, 3); Shot('bullet', 5, 1, 2, 3); Shot('rocket', gun, 0, 0, 0)");
    // 0/0 is NaN, so the point is not a number and the shot is skipped.
    Do("Shot('bullet', gun, 0/0, 0, 0)");
    EXPECT_EQ(shots.GetActiveCount(), 1u);
    // Only the kind is argument-checked: a nil kind raises a Lua argument error, while bad objects
    // or points are quietly ignored.
    EXPECT_EQ(Error("Shot(nil, gun, 1, 2, 3)"),
              "test:1: bad argument #1 to 'Shot' (string expected, got nil)");

    // Once the level is stopped, even a valid call fires nothing, so the count stays at the one
    // earlier shot.
    level->stopped = true;
    Do("Shot('bullet', gun, 1, 2, 3)");
    EXPECT_EQ(shots.GetActiveCount(), 1u);
}

TEST_F(RaceScriptTest, ExplosionsLaunchWhereAndWhitherTheyAreTold)
{
    Kind("boom");
    // Shots are listed in launch order: index 0 is the plain explosion, which has a zero
    // direction, and index 1 is the directional one, aimed along (0,1,0).
    Do("Explosion('boom', 1, 2, 3); DirectionalExplosion('boom', 4, 5, 6, 0, 1, 0)");
    ASSERT_EQ(shots.GetActiveCount(), 2u);
    const CPShot* still = shots.GetActiveShots()[0];
    const CPShot* aimed = shots.GetActiveShots()[1];
    EXPECT_FLOAT_EQ(still->GetStartPosition().z, 3.0f);
    EXPECT_FLOAT_EQ(LengthSquared(still->GetDirection()), 0.0f);
    EXPECT_FLOAT_EQ(aimed->GetStartPosition().x, 4.0f);
    EXPECT_FLOAT_EQ(aimed->GetDirection().y, 1.0f);
    // No kind, no launch; no error either.
    Do("Explosion(); Explosion(nil, 1, 2, 3); DirectionalExplosion()");
    EXPECT_EQ(shots.GetActiveCount(), 2u);
}

// The bomb launches the super kind and spends one from the committed settings. With a count of 0
// it launches nothing, leaves the count at 0 and sends nothing to the menu.
TEST_F(RaceScriptTest, SmartBombSpendsOneSuperWeaponAndTellsTheMenu)
{
    Kind("super");
    data.committedCarSettings.superWeaponCount = 2;
    Do("SmartBomb()");
    EXPECT_EQ(ActiveKinds(), std::vector<std::string>{"super"});
    EXPECT_EQ(data.committedCarSettings.superWeaponCount, 1);
    EXPECT_EQ(Drain(menu), Commands{"update_game_interface()"});

    data.committedCarSettings.superWeaponCount = 0;
    Do("SmartBomb()");
    EXPECT_EQ(shots.GetActiveCount(), 1u);
    EXPECT_EQ(data.committedCarSettings.superWeaponCount, 0);
    EXPECT_TRUE(Drain(menu).empty());
}

// The five answers interleave the record's fields: the first float, the second string, the second
// float, the first string, then the third string.
TEST_F(RaceScriptTest, GetEnemyDataAnswersInItsOwnOrderAndEntersUnknownNames)
{
    data.enemyData["zombie"] = CPEnemyData{1.5f, 2.5f, "first", "second", "third"};
    Do("a, b, c, d, e = GetEnemyData('zombie')");
    EXPECT_DOUBLE_EQ(GlobalNumber("a"), 1.5);
    EXPECT_EQ(GlobalString("b"), "second");
    EXPECT_DOUBLE_EQ(GlobalNumber("c"), 2.5);
    EXPECT_EQ(GlobalString("d"), "first");
    EXPECT_EQ(GlobalString("e"), "third");

    // A name not in the table is inserted with default values, so the lookup answers 0 and empty
    // strings and the map gains a ghost entry.
    Do("a, b, c, d, e = GetEnemyData('ghost')");
    EXPECT_DOUBLE_EQ(GlobalNumber("a"), 0.0);
    EXPECT_EQ(GlobalString("e"), "");
    EXPECT_EQ(data.enemyData.count("ghost"), 1u);
    EXPECT_EQ(Error("GetEnemyData()"),
              "test:1: bad argument #1 to 'GetEnemyData' (string expected, got no value)");
}

TEST_F(RaceScriptTest, PlayerShotMarksTheLevel)
{
    // The arguments play no part; the call only marks that the player fired.
    Do("PlayerShot(1, 2)");
    EXPECT_TRUE(level->playerFired);
    // With the level gone the call runs again, covering the no-level path.
    level.reset();
    Do("PlayerShot()");
}

TEST_F(RaceScriptTest, TriggersFollowTheWeaponAndMineState)
{
    SetGlobal("car", player);
    struct Case {
        const char* flag;
        std::int32_t slot;
        bool disabled;
        std::int32_t kind;
        bool pressed;
        bool flameReset;
    };
    // The pressed state follows the Lua truthiness of the flag, in which 0 and "0" are true and
    // only nil and false are false. It applies only when the slot is not negative and the weapon
    // is not disabled; otherwise the state becomes false. Kind 8 with a press also zeroes the
    // flame timer.
    const Case cases[] = {
        {"true", 0, false, 0, true, false},   {"1", 2, false, 0, true, false},
        {"false", 0, false, 0, false, false}, {"nil", 0, false, 8, false, false},
        {"true", -1, false, 0, false, false}, {"true", 0, true, 0, false, false},
        {"true", 1, false, 8, true, true},    {"0", 1, false, 8, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        player->weapons.weaponSlot = c.slot;
        player->weapons.weaponDisabled = c.disabled;
        player->weapons.weaponKind = c.kind;
        player->weapons.flameTimer = 3.0f;
        // Each row starts from the opposite state, so every row shows a real write rather than a
        // value left unchanged.
        player->weapons.firePressed = !c.pressed;
        Do(std::string("SetShot(car, ") + c.flag + ")");
        EXPECT_EQ(player->weapons.firePressed, c.pressed);
        EXPECT_FLOAT_EQ(player->weapons.flameTimer, c.flameReset ? 0.0f : 3.0f);
    }

    const struct {
        const char* flag;
        bool ready;
        bool shot;
    } mines[] = {{"true", true, true}, {"true", false, false}, {"false", true, false}, {"nil", true, false}};
    for (const auto& m : mines) {
        player->weapons.mineReady = m.ready;
        player->weapons.mineShot = !m.shot;
        Do(std::string("SetMineShot(car, ") + m.flag + ")");
        EXPECT_EQ(player->weapons.mineShot, m.shot) << m.flag << " " << m.ready;
    }
    // Null cars are ignored by both triggers.
    Do("SetShot(nil, true); SetMineShot(nil, true)");
}

TEST_F(RaceScriptTest, SetCurrentWeaponTakesTheNamedObjectOfTheCarsTree)
{
    // gauss sits two levels down (player → body → gauss), so the lookup has to search below the
    // car's direct children.
    auto* body = new CPGameObject("body");
    auto* gauss = new CPGameObject("gauss");
    body->AddChild(CPObjectPtr(gauss));
    player->AddChild(CPObjectPtr(body));
    SetGlobal("car", player);

    Do("SetCurrentWeapon(car, 'gauss')");
    EXPECT_EQ(player->weapons.weaponObject.Get(), gauss);
    // A name not in the tree clears the current weapon object rather than keeping the old one.
    Do("SetCurrentWeapon(car, 'mgun')");
    EXPECT_FALSE(player->weapons.weaponObject);
    Do("SetCurrentWeapon(nil, 'gauss')");
    EXPECT_EQ(Error("SetCurrentWeapon(car)"),
              "test:1: bad argument #2 to 'SetCurrentWeapon' (string expected, got no value)");
    // The weapon reference is dropped before the player's tree is deleted, and player is nulled
    // because the object it pointed to is gone.
    player->weapons.weaponObject = CPObjectPtr();
    level->SetPlayer(CPObjectPtr()); // deletes the car's tree
    player = nullptr;
}

// Weapon switching with the two sounds it plays.
class WeaponSwitchTest : public RaceScriptTest {
  protected:
    // Both special sounds are written from the same short wave, loaded through a sound manager on
    // a headless device, and installed as the global manager for the test.
    void SetUp() override
    {
        RaceScriptTest::SetUp();
        const std::vector<std::uint8_t> wave = MakeWave(1, 1000, 8, std::vector<std::uint8_t>(200, 0x80));
        folder.Write("Data/Sounds/change_weapon.wav", wave);
        folder.Write("Data/Sounds/undo_weapon.wav", wave);
        sounds = std::make_unique<CPSoundManager>(&device);
        // Both names must load; otherwise Played would find no sound and every case would read as
        // silent.
        ASSERT_EQ(sounds->LoadSpecialSounds(), 2u);
        m_installedSounds.emplace(sounds.get());
        SetGlobal("car", player);
    }
    void TearDown() override
    {
        // The global manager is restored before the manager it points to is destroyed.
        m_installedSounds.reset();
        sounds.reset();
        RaceScriptTest::TearDown();
    }
    // The sound that plays, "" for none; both are stopped.
    std::string Played()
    {
        // Stopping every sound after reading it means each case starts silent, so a sound heard
        // can only come from that case.
        std::string played;
        for (const char* name : {"change_weapon", "undo_weapon"}) {
            auto* sound = sounds->GetSound(name).As<CNSound>();
            if (sound && sound->IsPlaying())
                played += name;
            if (sound)
                sound->StopPlaying();
        }
        return played;
    }

    platform::HeadlessSoundDevice device;
    std::unique_ptr<CPSoundManager> sounds;

  private:
    // Holds the global sound-manager override; it is emplaced in SetUp and reset first in
    // TearDown.
    std::optional<ServiceOverride<GetSoundManager, SetSoundManager>> m_installedSounds;
};

TEST_F(WeaponSwitchTest, SlotsStepOverEmptyNamesAndWrapBothWays)
{
    struct Case {
        const char* call;
        const char* w1;
        const char* w2;
        const char* w3;
        std::int32_t from;
        std::int32_t to;
        const char* sound;
    };
    // Next skips the empty slot 1 and wraps 2→0; Prev wraps 0→2. A lone named slot stays put and
    // plays undo_weapon. With no names at all, slot 0 moves to -1 with change_weapon, and -1 stays
    // with undo_weapon. From -1, Next picks the first named slot and Prev the last. From an
    // out-of-range 7, Next moves to slot 1.
    const Case cases[] = {
        {"SetNextWeapon", "mgun", "", "gauss", 0, 2, "change_weapon"},
        {"SetNextWeapon", "mgun", "", "gauss", 2, 0, "change_weapon"},
        {"SetPrevWeapon", "mgun", "", "gauss", 0, 2, "change_weapon"},
        {"SetPrevWeapon", "mgun", "lgun", "gauss", 2, 1, "change_weapon"},
        {"SetNextWeapon", "mgun", "", "", 0, 0, "undo_weapon"},
        {"SetPrevWeapon", "", "lgun", "", 1, 1, "undo_weapon"},
        {"SetNextWeapon", "", "", "", 0, -1, "change_weapon"},
        {"SetNextWeapon", "", "", "", -1, -1, "undo_weapon"},
        {"SetNextWeapon", "mgun", "lgun", "", -1, 0, "change_weapon"},
        {"SetPrevWeapon", "mgun", "lgun", "", -1, 1, "change_weapon"},
        {"SetNextWeapon", "", "lgun", "", 7, 1, "change_weapon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " from " + std::to_string(c.from));
        data.committedCarSettings.weapon1 = c.w1;
        data.committedCarSettings.weapon2 = c.w2;
        data.committedCarSettings.weapon3 = c.w3;
        player->weapons.weaponSlot = c.from;
        Do(std::string(c.call) + "(car)");
        EXPECT_EQ(player->weapons.weaponSlot, c.to);
        EXPECT_EQ(Played(), c.sound);
        // On a move, the slot's name from the committed settings also becomes the weapon name.
        const std::string names[] = {c.w1, c.w2, c.w3};
        if (c.to >= 0) {
            EXPECT_EQ(player->weapons.weaponName, names[c.to]);
        }
    }
    // A nil car and a plain string are ignored with no sound.
    Do("SetNextWeapon(nil); SetPrevWeapon('car')");
    EXPECT_EQ(Played(), "");
    // An opponent arms itself without a sound.
    data.committedCarSettings.weapon1 = "mgun";
    data.committedCarSettings.weapon2 = "gauss";
    // The opponent moves from slot 0 to 1 like the player would, but Played stays empty: only the
    // player's switches play sounds.
    CPPlayer* rival = AddOpponent("coupe", CPPlayer::kDarkSide, Vector3{10, 0, 0});
    SetGlobal("rival", rival);
    Do("SetNextWeapon(rival)");
    EXPECT_EQ(rival->weapons.weaponSlot, 1);
    EXPECT_EQ(Played(), "");
}

TEST_F(RaceScriptTest, KillPlayerTakesTheCarOutOfSightAndOutOfPlay)
{
    // A real physics world is installed so the car gets a rigid body that KillPlayer can remove.
    CPPhysicsWorld world;
    ServiceOverride<GetPhysicsWorld, SetPhysicsWorld> installedPhysicsWorld(&world);
    ASSERT_TRUE(world.Init());
    auto* physics = new CPPhysicData(player);
    physics->SetBox(2.0f, 4.0f, 1.0f, 10.0f);
    player->Parts().SetPhysicData(CPObjectPtr(physics));
    ASSERT_TRUE(world.AddLevelObject(CPObjectPtr(player), 1, 1));
    PhRigidBody* body = physics->GetRigidBody();
    ASSERT_NE(body, nullptr);
    // Collision and activity are both switched on first, so the checks below show KillPlayer
    // turning them off.
    physics->SetCollisionFlag(true);
    physics->SetActiveFlag(true);
    SetGlobal("car", player);

    // IsRigid reports whether the car has a rigid body: true here, and false after the kill
    // detaches it. KillPlayer(nil) is ignored.
    Do("IsRigidBefore = IsRigid(car); KillPlayer(car); KillPlayer(nil)");
    EXPECT_TRUE(GlobalBool("IsRigidBefore"));
    EXPECT_FALSE(player->IsVisible());
    EXPECT_FALSE(physics->GetCollisionFlag());
    EXPECT_FALSE(physics->GetActiveFlag());
    EXPECT_EQ(physics->GetRigidBody(), nullptr);
    EXPECT_FALSE(body->IsActive());
    // The world records exactly one event, and it names the removed body.
    ASSERT_EQ(world.GetEvents().size(), 1u);
    EXPECT_EQ(world.GetEvents()[0].rigidBody, body);
    Do("IsRigidAfter = IsRigid(car)");
    EXPECT_FALSE(GlobalBool("IsRigidAfter"));

    // The level deletes the car's tree, so the fixture's player pointer is nulled.
    level->SetPlayer(CPObjectPtr());
    player = nullptr;
}

TEST_F(RaceScriptTest, GetRealCarInfoAnswersTheCommittedConfigurationInRecordOrder)
{
    // Only the committed settings are read: the working carSettings are blanked, yet all eleven
    // committed values come back in field order.
    data.committedCarSettings = CPCarSettings{"mgun", "lgun",  "gauss", "radar", "shield", "spikes",
                                              "v8",   "plate", "nuke",  3,       "mine1"};
    data.carSettings = CPCarSettings{};
    Do("r = {GetRealCarInfo()}; n = #r");
    EXPECT_DOUBLE_EQ(GlobalNumber("n"), 11.0);
    Do("text = table.concat(r, ',')");
    EXPECT_EQ(GlobalString("text"), "mgun,lgun,gauss,radar,shield,spikes,v8,plate,nuke,3,mine1");
    // The tenth value is a count and arrives as a Lua number, not a string.
    Do("assert(type(r[10]) == 'number')");
}

TEST_F(RaceScriptTest, DifficultySetsTheFlagReloadsTheCoefficientsAndAnswersABoolean)
{
    data.damageCoefficient = 3.0f;
    GetGameSettings().difficulty = 1;
    // The flag follows the truthiness of the argument, nil counting as false. GetDifficulty
    // answers a Lua boolean that tracks the flag.
    Do("SetDifficult(true); hard = GetDifficulty()");
    EXPECT_TRUE(data.difficult);
    EXPECT_FLOAT_EQ(data.damageCoefficient, 1.0f); // the difficult setting takes every coefficient as 1
    EXPECT_TRUE(GlobalBool("hard"));

    GetGameSettings().difficulty = 0;
    Do("SetDifficult(nil); hard = GetDifficulty()");
    EXPECT_FALSE(data.difficult);
    EXPECT_FALSE(GlobalBool("hard"));
}

} // namespace
