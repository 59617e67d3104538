/*
 * Exercises CPParticleSystem, a kernel task. Each time its accumulator passes the interval, it
 * builds one chain of spawn requests from the emitters it named and hands the chain to the first
 * emitter's prototype. It can also damage a target and the script owner above its owner, and it is
 * killed once its age passes its lifetime. The fixture seeds both random streams with 1, registers
 * the recording prototypes spark and smoke and the emitters up and side, and keeps every system it
 * makes so that TearDown can take each off the kernel and delete it. Expected positions, yaws and
 * pitches are traced by hand through the seeded draws.
 */
#include "Render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Render/AnimatedObject.h"
#include "Render/EffectManager.h"
#include "core/GameClock.h"
#include "core/GameObject.h"
#include "core/Kernel.h"
#include "core/ObjectRegistry.h"
#include "core/ScriptObject.h"
#include "core/Singletons.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "support/CommandDrain.h"
#include "support/TestEngine.h"
#include "support/EffectFakes.h"
#include "support/GameObjectFakes.h"
#include "support/ScratchFolder.h"

namespace {

// Seed 1 gives 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, ...
double Fraction(int r) { return r / 32767.0; }
// Converts the hand-traced yaw and pitch draws, which are whole degrees, into radians.
double Radians(double degrees) { return degrees * 3.14159265358979 / 180.0; }

// Sets only the fields the tests vary; the rest keep CPEmitterDesc's defaults.
CPEmitterDesc Emitter(const std::string& effect, const Vector3& direction, float speed, int cone,
                      const Vector3& spread)
{
    CPEmitterDesc emitter;
    emitter.effectName = effect;
    emitter.direction = direction;
    emitter.speed = speed;
    emitter.coneAngle = cone;
    emitter.spread = spread;
    return emitter;
}

class ParticleSystemTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Both streams start from 1, so the draw list above holds. The game stream must come out
        // of emitting and hitting untouched.
        platform::SeedRand(1);
        platform::SeedVisualRand(1);
        // Recording prototypes keep every spawn request in spawns.
        spark = new RecordingEffectPrototype();
        smoke = new RecordingEffectPrototype();
        manager.RegisterPrototype("spark", spark);
        manager.RegisterPrototype("smoke", smoke);
        // up points along z with length 3, which the system scales to 1. It spreads positions over
        // plus or minus 1 in x and 2 in y.
        CPEmitterDesc up = Emitter("spark", {0, 0, 3}, 10.0f, 0, {1, 2, 0});
        up.paramA = 1.5f;
        up.paramB = 2.5f;
        up.paramD = 3.5f;
        up.vectorC = {0, 0, -9.8f};
        up.flag = 1;
        manager.RegisterEmitter("up", up);
        // side points along x, with a 90 degree cone and no spread.
        manager.RegisterEmitter("side", Emitter("smoke", {1, 0, 0}, 2.0f, 90, {0, 0, 0}));
    }
    void TearDown() override
    {
        // Each system leaves the kernel's list before it is deleted.
        for (CPParticleSystem* system : systems) {
            kernel.RemoveTask(system);
            delete system;
        }
    }

    CPParticleSystem* Make(CPGameObject* owner, std::vector<std::string> names)
    {
        systems.push_back(new CPParticleSystem(owner, std::move(names)));
        return systems.back();
    }
    void Run(CPParticleSystem* system, std::initializer_list<float> frames)
    {
        CPObjectPtr task(system);
        // Checking IsRunning lets Run be called again on a listed system without adding it twice.
        if (!system->IsRunning())
            kernel.AddTask(task);
        for (float dt : frames)
            kernel.StepTasks(dt);
    }

    CPScriptObject script; // outlives what reports to it
    TestEngine engine;
    CPEffectManager& manager = engine.services->EffectManager();
    CPObjectRegistry& registry = engine.services->Registry();
    CPKernel& kernel = engine.services->Kernel();
    RecordingEffectPrototype* spark = nullptr;
    RecordingEffectPrototype* smoke = nullptr;
    std::vector<CPParticleSystem*> systems;
};

} // namespace

TEST_F(ParticleSystemTest, BuildsFromTheManagersEmittersAndNormalisesThem)
{
    // missing has no emitter, so two emitters are built while all three names are kept.
    CPParticleSystem* system = Make(nullptr, {"up", "missing", "side"});
    ASSERT_EQ(system->GetEmitters().size(), 2u);
    EXPECT_EQ(system->GetEmitterNames().size(), 3u);
    EXPECT_EQ(system->GetEmitters()[0].direction.z, 1.0f);
    EXPECT_EQ(manager.FindEmitter("up")->direction.z, 1.0f); // the manager's record too
    EXPECT_EQ(system->GetTaskType(), 1);
    EXPECT_EQ(system->GetPriority(), 5000);
    EXPECT_EQ(system->GetTypeName(), "CPParticleSystem");
}

TEST_F(ParticleSystemTest, TicksOnlyWhenTheAccumulatorPassesTheInterval)
{
    CPParticleSystem* system = Make(nullptr, {"up"});
    // The default interval is 0.5. An accumulator of exactly 0.5 does not tick; the next 0.5 makes
    // 1.0 and ticks once.
    Run(system, {0.5f});
    EXPECT_EQ(spark->spawns.size(), 0u); // equal is not past
    Run(system, {0.5f});
    EXPECT_EQ(spark->spawns.size(), 1u);

    // Three intervals at once from empty: two ticks now, the third next frame.
    CPParticleSystem* burst = Make(nullptr, {"side"});
    // The 1.5 s frame ticks at 1.5 and again at 1.0. The 0.5 left equals the interval, so the
    // third tick waits for the 0.01 frame to bring it to 0.51.
    Run(burst, {1.5f});
    EXPECT_EQ(smoke->spawns.size(), 2u);
    EXPECT_FLOAT_EQ(burst->GetAccumulator(), 0.5f);
    Run(burst, {0.01f});
    EXPECT_EQ(smoke->spawns.size(), 3u);
}

TEST_F(ParticleSystemTest, EmitsAChainOfSeededRequestsWithoutAnOwner)
{
    CPParticleSystem* system = Make(nullptr, {"up", "side"});
    Run(system, {0.6f});
    ASSERT_EQ(spark->spawns.size(), 1u);
    EXPECT_TRUE(smoke->spawns.empty()); // the chain goes to the head's prototype
    const auto& head = spark->spawns[0];
    // The head's request carries the names of the rest of the chain, here only smoke.
    EXPECT_EQ(head.chainNames, std::vector<std::string>{"smoke"});

    // Position: x and y in the spread box, no owner translation.
    EXPECT_NEAR(head.position.x, Fraction(41) * 2 - 1, 1e-6);
    EXPECT_NEAR(head.position.y, Fraction(18467) * 4 - 2, 1e-6);
    EXPECT_EQ(head.position.z, 0.0f);
    // Cone angle 0 along +z: straight up at full speed, no pitch drawn.
    EXPECT_NEAR(head.velocity.x, 0.0, 1e-6);
    EXPECT_NEAR(head.velocity.y, 0.0, 1e-6);
    EXPECT_NEAR(head.velocity.z, 10.0, 1e-5);
    // The emitter's extra values arrive crosswise: paramA as word3, paramB as word2 and paramD as
    // word1.
    EXPECT_EQ(head.word3, 1.5f);
    EXPECT_EQ(head.word2, 2.5f);
    EXPECT_EQ(head.word1, 3.5f);
    EXPECT_EQ(head.vectorC.z, -9.8f);
    EXPECT_EQ(head.flag1, 1);
    EXPECT_EQ(head.flag2, 0);

    // Draws: 41, 18467, 6334 position; 26500 yaw. Second request: 19169,
    // 15724, 11478 position; 29358 % 360 = 198 yaw; 26962 % 45 = 7 pitch;
    // then the manager's yaw draw 24464 % 360 = 344 for the head.
    EXPECT_NEAR(head.yaw, Radians(344), 1e-5);
    // Rebuild the second request's velocity by hand: the cone vector
    // 2 (sin 7 cos 198, sin 7 sin 198, cos 7) turned from +z onto +x,
    // which takes (a, b, c) to (c, b, -a).
    kernel.RemoveTask(system);
    // The first system is off the kernel and the visual stream is reseeded, so side, run alone in
    // a new system, draws from the start.
    platform::SeedVisualRand(1);
    CPParticleSystem* again = Make(nullptr, {"side"});
    Run(again, {0.6f});
    // Alone the side request draws 41, 18467, 6334, then yaw 26500 % 360 =
    // 220 and pitch 19169 % 45 = 44.
    ASSERT_EQ(smoke->spawns.size(), 1u);
    const Vector3 v = smoke->spawns[0].velocity;
    // This is the cone vector of pitch 44 and yaw 220, scaled by speed 2 and turned onto +x by
    // taking (a, b, c) to (c, b, -a).
    const double s = std::sin(Radians(44)), c = std::cos(Radians(44));
    EXPECT_NEAR(v.x, 2 * c, 1e-5);
    EXPECT_NEAR(v.y, 2 * s * std::sin(Radians(220)), 1e-5);
    EXPECT_NEAR(v.z, -2 * s * std::cos(Radians(220)), 1e-5);
}

TEST_F(ParticleSystemTest, OwnerPlacesTheHeadAndTurnsEveryVelocity)
{
    CPGameObject owner("torch");
    owner.SetPosition({10, 20, 30});
    owner.SetRotation({0, 0, std::sin(0.25f * 3.14159265f), std::cos(0.25f * 3.14159265f)}); // +90 about z
    owner.UpdateBounds();
    manager.RegisterEmitter("east", Emitter("smoke", {1, 0, 0}, 2.0f, 0, {0, 0, 0}));

    // The owner is at (10, 20, 30), turned +90 degrees about z. east has no spread, so the head
    // sits exactly at the owner's place. Two names make the head's request plus one chained name.
    CPParticleSystem* system = Make(&owner, {"east", "east"});
    Run(system, {0.6f});
    ASSERT_EQ(smoke->spawns.size(), 1u);
    const auto& head = smoke->spawns[0];
    EXPECT_NEAR(head.position.x, 10.0, 1e-5);
    EXPECT_NEAR(head.position.y, 20.0, 1e-5);
    EXPECT_NEAR(head.position.z, 30.0, 1e-5);
    // +x in the owner's frame is +y in the world; no translation.
    EXPECT_NEAR(head.velocity.x, 0.0, 1e-5);
    EXPECT_NEAR(head.velocity.y, 2.0, 1e-5);
    EXPECT_NEAR(head.velocity.z, 0.0, 1e-5);
    ASSERT_EQ(head.chainNames.size(), 1u);
}

TEST_F(ParticleSystemTest, StraightDownEmitsDownwards)
{
    // Straight down is the direction exactly opposite +z. Turning the cone onto it must still give
    // a downward velocity.
    manager.RegisterEmitter("down", Emitter("smoke", {0, 0, -1}, 4.0f, 0, {0, 0, 0}));
    CPParticleSystem* system = Make(nullptr, {"down"});
    Run(system, {0.6f});
    ASSERT_EQ(smoke->spawns.size(), 1u);
    EXPECT_NEAR(smoke->spawns[0].velocity.z, -4.0, 1e-5);
    EXPECT_NEAR(smoke->spawns[0].velocity.x, 0.0, 1e-5);
}

TEST_F(ParticleSystemTest, AgesByTheFrameTimeAndEndsAfterItsLifetime)
{
    // The flame's owner burns (takes its fire material) at half its life.
    CPGameObject fire("fire material"); // outlives the owner that holds it
    CPGameObject owner("torch");
    auto* animated = new CPAnimatedObject();
    owner.Parts().SetRenderObject(CPObjectPtr(animated), CPGameObject::kAnimatedObject);
    owner.Parts().SetFireMaterial(CPObjectPtr(&fire));
    script.Begin();
    owner.SetOwnerObject(CPObjectPtr(&script));

    // Interval 0.5, lifetime 1 and 0.3 s frames: ticks come at age 0.6, leaving 0.1, and at 1.2,
    // when 0.1 plus 0.6 makes 0.7. From age 0.6 on, the animated object's material is the fire
    // object. Past age 1 the system is killed and no longer running.
    CPParticleSystem* system = Make(&owner, {"up"});
    system->SetLifetime(1.0f);
    const float ages[] = {0.3f, 0.6f, 0.9f, 1.2f};
    const std::size_t spawns[] = {0, 1, 1, 2};
    const bool burning[] = {false, true, true, true};
    for (int frame = 0; frame < 4; ++frame) {
        Run(system, {0.3f});
        EXPECT_NEAR(system->GetAge(), ages[frame], 1e-6) << frame;
        EXPECT_EQ(spark->spawns.size(), spawns[frame]) << frame;
        CPObjectPtr material;
        animated->GetMaterial(material);
        EXPECT_EQ(material.Get() == &fire, burning[frame]) << frame;
    }
    EXPECT_TRUE(system->IsKilled());
    EXPECT_FALSE(system->IsRunning());

    // An ended system spawns nothing more, even with time for more ticks.
    CPParticleSystem* flash = Make(nullptr, {"side"});
    // Lifetime 0.4 and one 3 s frame: only one spawn happens, and no ticks follow once the age is
    // past the lifetime.
    flash->SetLifetime(0.4f);
    Run(flash, {3.0f});
    EXPECT_EQ(smoke->spawns.size(), 1u);
    EXPECT_TRUE(flash->IsKilled());
}

TEST_F(ParticleSystemTest, DamagesTheTargetAndTheScriptOwnerEveryTick)
{
    CPGameObject target("barrel");
    FakeEnemy targetEnemy;
    target.SetEnemy(&targetEnemy);
    target.SetPosition({5, 6, 7});

    CPGameObject owner("fire");
    FakeEnemy ownerEnemy;
    owner.SetEnemy(&ownerEnemy);
    CPGameObject part("flame");
    owner.AddChild(CPObjectPtr(&part));
    script.Begin();
    owner.SetOwnerObject(CPObjectPtr(&script));

    // The system's owner is the part, and with no emitters each tick only deals damage.
    CPParticleSystem* system = Make(&part, {});
    system->SetDamage(2.5f);
    system->SetDamageTarget(CPObjectPtr(&target));
    // 1.1 s ticks twice, at 1.1 and again at 0.6, leaving 0.1.
    Run(system, {1.1f});

    ASSERT_EQ(targetEnemy.damages.size(), 2u);
    const auto& hit = targetEnemy.damages[0];
    EXPECT_EQ(hit.source.x, 5.0f);
    EXPECT_EQ(hit.source.z, 7.0f);
    // The hit point comes from the first three seeded draws, each shifted into -0.5..0.5.
    EXPECT_NEAR(hit.hitPosition.x, Fraction(41) - 0.5, 1e-6);
    EXPECT_NEAR(hit.hitPosition.y, Fraction(18467) - 0.5, 1e-6);
    EXPECT_NEAR(hit.hitPosition.z, Fraction(6334) - 0.5, 1e-6);
    EXPECT_EQ(hit.amount, 2.5f);
    EXPECT_FALSE(hit.noHitEffect);
    EXPECT_FALSE(hit.oilOnly);

    // The flame's script owner is its parent, the one with the script.
    ASSERT_EQ(ownerEnemy.damages.size(), 2u);
    // The owner's hit has no source or hit point: both read back as zero.
    EXPECT_EQ(ownerEnemy.damages[1].source.x, 0.0f);
    EXPECT_EQ(ownerEnemy.damages[1].hitPosition.y, 0.0f);
    EXPECT_EQ(ownerEnemy.damages[1].amount, 2.5f);
    const std::vector<std::string> heard = DrainCommandNames(script);
    // The script hears one damage command per tick.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "damage"), 2);
    system->SetDamageTarget(CPObjectPtr()); // the target goes first

    owner.SetOwnerObject(CPObjectPtr());
}

TEST_F(ParticleSystemTest, EmittingAndHittingLeaveTheGamesRandomNumbersAlone)
{
    CPGameObject target("barrel");
    FakeEnemy targetEnemy;
    target.SetEnemy(&targetEnemy);
    CPParticleSystem* system = Make(nullptr, {"up", "side"});
    system->SetDamage(1.0f);
    system->SetDamageTarget(CPObjectPtr(&target));
    // Frames of 0.6 tick at 0.6, at 0.7 and at 0.8, giving three spawns and three hits.
    Run(system, {0.6f, 0.6f, 0.6f});
    ASSERT_EQ(spark->spawns.size(), 3u);
    ASSERT_EQ(targetEnemy.damages.size(), 3u);
    // The game's stream is where its seed left it: the next draw is its first.
    EXPECT_EQ(platform::Rand(), 41);
    system->SetDamageTarget(CPObjectPtr()); // the target goes first
}

TEST_F(ParticleSystemTest, ASystemWithoutDamageHitsNothing)
{
    CPGameObject target("barrel");
    FakeEnemy targetEnemy;
    target.SetEnemy(&targetEnemy);
    CPGameObject owner("car");
    FakeEnemy ownerEnemy;
    owner.SetEnemy(&ownerEnemy);
    CPGameObject pipe("pipe");
    owner.AddChild(CPObjectPtr(&pipe));
    script.Begin();
    owner.SetOwnerObject(CPObjectPtr(&script));

    CPParticleSystem* system = Make(&pipe, {"side"});
    // No SetDamage call is made: the damage keeps its default, and the target set here takes
    // nothing.
    system->SetDamageTarget(CPObjectPtr(&target));
    Run(system, {1.1f});

    EXPECT_EQ(smoke->spawns.size(), 2u); // it still puffs
    EXPECT_TRUE(targetEnemy.damages.empty());
    EXPECT_TRUE(ownerEnemy.damages.empty());
    const std::vector<std::string> heard = DrainCommandNames(script);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "damage"), 0);
    system->SetDamageTarget(CPObjectPtr());
    owner.SetOwnerObject(CPObjectPtr());
}

TEST_F(ParticleSystemTest, DuplicateCarriesSettingsAndTheOldEmitterCopies)
{
    CPGameObject owner("torch");
    CPGameObject target("barrel");
    CPParticleSystem* system = Make(&owner, {"up"});
    ASSERT_TRUE(system->SetInterval(0.25f));
    system->SetLifetime(3.0f);
    system->SetDamage(1.0f);
    system->SetDamageTarget(CPObjectPtr(&target));
    // One tick at interval 0.25 leaves 0.05. After it, the manager's up record is changed to speed
    // 99.
    Run(system, {0.3f});
    manager.FindEmitter("up")->speed = 99.0f;

    // The copy keeps owner, interval, lifetime, damage and target. Its emitters are the old copies
    // with speed 10, not the manager's 99. It starts with no accumulator, no age, and not running.
    CPObjectPtr copyPointer = system->Duplicate();
    auto* copy = copyPointer.As<CPParticleSystem>();
    ASSERT_NE(copy, nullptr);
    // Handed to systems, so TearDown removes and deletes it with the rest.
    systems.push_back(copy);
    copyPointer = CPObjectPtr();
    EXPECT_EQ(copy->GetOwner(), &owner);
    EXPECT_EQ(copy->GetInterval(), 0.25f);
    EXPECT_EQ(copy->GetLifetime(), 3.0f);
    EXPECT_EQ(copy->GetDamage(), 1.0f);
    EXPECT_EQ(copy->GetDamageTarget().Get(), &target);
    ASSERT_EQ(copy->GetEmitters().size(), 1u);
    EXPECT_EQ(copy->GetEmitters()[0].speed, 10.0f);
    EXPECT_EQ(copy->GetAccumulator(), 0.0f);
    EXPECT_EQ(copy->GetAge(), 0.0f);
    EXPECT_FALSE(copy->IsRunning());
    system->SetDamageTarget(CPObjectPtr()); // the target goes first
    copy->SetDamageTarget(CPObjectPtr());
}

TEST_F(ParticleSystemTest, IntervalsThatWouldTickForeverAreRefused)
{
    LogCapture log;
    CPParticleSystem* system = Make(nullptr, {"up"});
    // Zero, negative, NaN and infinite intervals are each refused with a log line, and the default
    // 0.5 stays.
    for (float bad :
         {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(system->SetInterval(bad)) << bad;
    EXPECT_EQ(system->GetInterval(), 0.5f);
    EXPECT_TRUE(log.Contains("Particle system interval"));

    // An interval too small to move a large accumulator stops the step.
    ASSERT_TRUE(system->SetInterval(1e-4f));
    // In float, 5000 minus 1e-4 is still 5000, since floats near 5000 are about 0.00049 apart.
    // Subtracting the interval cannot move the accumulator, so the step stops after one tick and
    // leaves the accumulator at 0.
    Run(system, {5000.0f});
    EXPECT_EQ(spark->spawns.size(), 1u);
    EXPECT_EQ(system->GetAccumulator(), 0.0f);
}

TEST_F(ParticleSystemTest, AnIntervalFarShorterThanTheFrameTicksOnlyAHundredTimes)
{
    // 50000 intervals in the frame: each would emit and damage.
    CPParticleSystem* system = Make(nullptr, {"up"});
    // 0.5 s over 1e-5 is 50000 intervals, but only kMaxTicksPerStep of them emit. The rest of the
    // time is dropped from the accumulator, while the age still grows by the full 0.5.
    ASSERT_TRUE(system->SetInterval(1e-5f));
    Run(system, {0.5f});
    EXPECT_EQ(spark->spawns.size(), static_cast<std::size_t>(CPParticleSystem::kMaxTicksPerStep));
    EXPECT_LT(system->GetAccumulator(), 1e-5f);
    EXPECT_NEAR(system->GetAge(), 0.5f, 1e-5f);
    EXPECT_FALSE(system->IsKilled());
}

TEST_F(ParticleSystemTest, AFlameHeldByItsObjectRunsWhileTheObjectIsActive)
{
    auto* flame = new CPGameObject("flame");
    auto* system = new CPParticleSystem(flame, {"up"});
    // The flame holds its system as a task object. Activating the flame lists the system with the
    // flame's priority, 200.
    flame->Parts().SetRenderObject(CPObjectPtr(system), CPGameObject::kTaskObject);
    flame->SetPosition({0, 0, 50});
    flame->UpdateBounds();

    flame->Activate(200);
    EXPECT_TRUE(system->IsRunning());
    EXPECT_EQ(system->GetPriority(), 200);
    kernel.StepTasks(0.6f);
    ASSERT_EQ(spark->spawns.size(), 1u);
    EXPECT_NEAR(spark->spawns[0].position.z, 50.0f, 1e-5);

    // Deactivating takes the system off the kernel: the next step spawns nothing, and the task
    // list is empty.
    flame->Deactivate();
    kernel.StepTasks(0.6f);
    EXPECT_EQ(spark->spawns.size(), 1u);
    EXPECT_TRUE(kernel.GetTasks().empty());

    // Active again, then deleted with its system while listed.
    flame->Activate(200);
    kernel.StepTasks(0.6f);
    EXPECT_EQ(spark->spawns.size(), 2u);
    // The flame and its system are not in systems. Deleting the tree while the system is listed
    // must leave nothing for the kernel to step, so no further spawn follows.
    CPGameObject::DeleteTree(flame);
    kernel.StepTasks(0.6f);
    EXPECT_EQ(spark->spawns.size(), 2u);
}
