/*
 * Feeds hand-built contacts to CPPhysicsWorld::OnCollision and checks what it does to the cars:
 * the hit flag, dents in the body mesh's damage zones, spark effects and the "slam" sound. Two
 * rigid bodies carry FakePlayer cars as user data, and a kinematic body carries a plain game
 * object as the wall. A RecordingEffectPrototype registered under the spark name records every
 * spawn, and ExpectedSparks replays the random draws from the same seed to predict them. The value
 * now drives sound playback, while NewFrame sets the frame time and the effect count that the
 * spark timer and the forty-spark budget use.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "Render/EffectManager.h"
#include "Render/RenderObject.h"
#include "Sound/NSound.h"
#include "Sound/SoundManager.h"
#include "core/GameClock.h"
#include "core/GameObject.h"
#include "core/GameSettings.h"
#include "core/Singletons.h"
#include "physics/CollisionPlayer.h"
#include "physics/KinematicBody.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/Sparks.h"
#include "platform/Clock.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/SoundDevice.h"
#include "support/EffectFakes.h"
#include "support/MathExpect.h"
#include "support/ScratchFolder.h"
#include "support/TestEngine.h"
#include "support/WaveFiles.h"
#include "platform/HeadlessSoundDevice.h"
#include "physics/PhysicsImports.h"
#include "Sound/SoundImports.h"

namespace {

// Degrees to radians as a float, for turning Rand() % 360 and % 45 into angles.
constexpr float kDegree = 0.017453292f;
// The diffuse colour a dented vertex is expected to end with.
constexpr std::uint32_t kDented = 0x96FFFFFF;
// Fed in as contact and car values that the callback must reject or survive.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// A car's player object as the game world makes it: a game object that
// answers the callback's questions from fields the test sets.
class FakePlayer : public CPGameObject, public CPCollisionPlayer {
  public:
    // hit keeps whatever value the callback last passed to SetCollisionHit. levelPlayer is false
    // until a test sets it, so no car hears slam by default.
    explicit FakePlayer(const std::string& name) : CPGameObject(name) {}

    void SetCollisionHit(std::uint8_t value) override { hit = value; }
    void GetCarRotation(Quaternion& rotation) const override { rotation = carRotation; }
    bool IsLevelPlayer() const override { return levelPlayer; }

    std::uint8_t hit = 0;
    Quaternion carRotation{0.0f, 0.0f, 0.0f, 0.0f};
    bool levelPlayer = false;
};

Vector4 V(float x, float y, float z) { return Vector4{x, y, z, 0.0f}; }

// One spark as the formula gives it, with the yaw the effect manager draws
// for it right after.
struct Spark {
    float word1;
    Vector3 velocity;
    Vector3 vectorC;
    float yaw;
};

// Reseeds and draws in the order the callback is expected to. Each spark takes one draw for word1,
// then r, angle a (0 to 359 degrees), angle b (0 to 44 degrees), speed s, and last the yaw the
// effect manager draws. Any change in that order shifts every later value.
std::vector<Spark> ExpectedSparks(unsigned seed, const Vector3& d, int count)
{
    platform::SeedRand(seed);
    auto unit = [] { return platform::Rand() / 32767.0f; };
    std::vector<Spark> sparks;
    for (int i = 0; i < count; ++i) {
        Spark spark;
        spark.word1 = 0.01f + 0.02f * unit();
        const float r = unit();
        const float a = (platform::Rand() % 360) * kDegree;
        const float b = (platform::Rand() % 45) * kDegree;
        const float s = 0.5f + 5.5f * unit();
        spark.yaw = (platform::Rand() % 360) * kDegree;
        // The velocity is the direction d plus a spread of s times sin(b) along angle a in the
        // horizontal plane; z is d.z alone.
        spark.velocity = {d.x + s * std::sin(b) * std::cos(a), d.y + s * std::sin(b) * std::sin(a), d.z};
        // vectorC scales d by r and adds gravity of -9.8 on z.
        spark.vectorC = {r * d.x, r * d.y, r * d.z - 9.8f};
        sparks.push_back(spark);
    }
    return sparks;
}

void ExpectSparks(const std::vector<RecordingEffectPrototype::Spawn>& spawns, const Vector3& position,
                  const std::vector<Spark>& expected)
{
    // Spawns are compared in order, so the first expected spark must match the first spawn.
    ASSERT_EQ(spawns.size(), expected.size());
    for (std::size_t i = 0; i < spawns.size(); ++i) {
        const RecordingEffectPrototype::Spawn& spawn = spawns[i];
        EXPECT_TRUE(Near(spawn.position, position)) << i;
        EXPECT_TRUE(Near(spawn.velocity, expected[i].velocity, 1e-4f)) << i;
        EXPECT_TRUE(Near(spawn.vectorC, expected[i].vectorC, 1e-4f)) << i;
        EXPECT_NEAR(spawn.word1, expected[i].word1, 1e-6f) << i;
        EXPECT_EQ(spawn.word2, 0.0f) << i;
        EXPECT_EQ(spawn.word3, 1.0f) << i;
        EXPECT_EQ(spawn.flag1, 1) << i;
        EXPECT_EQ(spawn.flag2, 1) << i;
        EXPECT_NEAR(spawn.yaw, expected[i].yaw, 1e-6f) << i;
    }
}

// A level with two cars, a wall, an effect manager that records the sparks
// and a sound manager holding "slam" (one second long), on a clock the
// test moves. Each test starts in a new frame with no frame time.
class CollisionCallbackTest : public ::testing::Test {
  protected:
    // The wave is written and the data root set before LoadSpecialSounds, which has to find slam
    // on disk.
    CollisionCallbackTest()
    {
        folder.UseAsDataRoot();
        folder.Write("Data/Sounds/slam.wav", MakeWave(1, 1000, 8, RampBytes(1000)));
        sounds->LoadSpecialSounds();
        // The fixture keeps this pointer to read and clear the recorded spawns.
        sparks = new RecordingEffectPrototype();
        effects.RegisterPrototype(kSparkEffectName, sparks);

        simulator = phtest::MakeSimulator();
        bodyA = simulator->CreateRigidBody();
        bodyB = simulator->CreateRigidBody();
        wall = simulator->CreateKinematicBody();
        // User data is the CPGameObject base, through which the callback finds a car; the wall's
        // plain CPGameObject counts as no car.
        bodyA->SetUserData(static_cast<CPGameObject*>(&carA));
        bodyB->SetUserData(static_cast<CPGameObject*>(&carB));
        wall->userData = static_cast<CPGameObject*>(&wallObject);

        // With 25, a wall contact's spark count is 25 times strength times 0.5 with the fraction
        // dropped, where strength is 0.008 per unit of contact speed: speed 20 gives 0.16 and 2
        // sparks.
        GetGameSettings().physicsValue = 25;
        // The spark timer and the random seed are reset so that no earlier test leaks into this
        // one.
        ClearSparkTimer();
        NewFrame(0.0f);
        platform::SeedRand(7);
    }

    // Frame time feeds the spark timer once per frame, told apart by the new frameCount;
    // effectsThisFrame counts against the budget of forty.
    static void NewFrame(float frameTime)
    {
        GameClock& clock = GetGameClock();
        clock.frameTime = frameTime;
        ++clock.frameCount;
        clock.effectsThisFrame = 0;
    }

    // A car's contact with the wall (or the ground) at the point.
    PhContact AgainstWall(const Vector4& point, const Vector4& relativeVelocity, const Vector4& normal)
    {
        PhContact contact;
        contact.bodyA = bodyA;
        contact.bodyB = wall;
        // Kind 1 against 0 and kind 1 against 1 are the pairs the callback acts on; every other
        // pair tried below does nothing.
        contact.kindA = 1;
        contact.kindB = 0;
        contact.pointOnA = point;
        contact.pointOnB = point;
        contact.relativeVelocity = relativeVelocity;
        contact.normal = normal;
        return contact;
    }

    PhContact CarAgainstCar(const Vector4& pointOnA, const Vector4& pointOnB, const Vector4& relativeVelocity)
    {
        PhContact contact;
        contact.bodyA = bodyA;
        contact.bodyB = bodyB;
        contact.kindA = 1;
        contact.kindB = 1;
        contact.pointOnA = pointOnA;
        contact.pointOnB = pointOnB;
        contact.relativeVelocity = relativeVelocity;
        contact.normal = V(1, 0, 0);
        return contact;
    }

    // Takes the contact by value, so the callback gets a pointer to a copy.
    static void Collide(PhContact contact) { CPPhysicsWorld::OnCollision(&contact); }

    CNSound* Slam() { return sounds->GetSound("slam").As<CNSound>(); }
    std::uint32_t SlamPosition()
    {
        std::uint32_t position = 0;
        EXPECT_EQ(Slam()->GetBuffer()->GetCurrentPosition(&position, nullptr), S_OK);
        return position;
    }

    // Gives the car a body mesh of one vertex at (1, 0, 0), ready to dent:
    // one damage zone, a 0.6 cube around that vertex.
    static CPRenderObject* GiveBody(CPGameObject& car)
    {
        // The mesh is handed to the car's parts; the returned pointer is only for reading its
        // damage.
        auto* mesh = new CPRenderObject(&car);
        CPMeshVertex vertex;
        vertex.position = {1.0f, 0.0f, 0.0f};
        vertex.normal = {0.0f, 0.0f, 1.0f};
        mesh->GetVertices().push_back(vertex);
        // World vertices start as a copy of the model ones, and PrepareDeformation comes last so
        // it sees the vertex.
        mesh->GetWorldVertices() = mesh->GetVertices();
        car.Parts().SetRenderObject(mesh, CPGameObject::kMeshObject);
        mesh->PrepareDeformation();
        return mesh;
    }

    static std::vector<float> Damage(const CPRenderObject& mesh)
    {
        std::vector<float> damage;
        for (const CPDamageZone& zone : mesh.GetDamageZones())
            damage.push_back(zone.damage);
        return damage;
    }

    LogCapture log;
    ScratchFolder folder;
    std::uint32_t now = 1000;
    // The services read the time from `now`.
    TestEngine engine{RunTiming{1, [this] { return now; }}};
    // These read engine, so engine must stay declared above them.
    CPSoundManager* sounds = &engine.services->Sounds();
    CPEffectManager& effects = engine.services->EffectManager();
    RecordingEffectPrototype* sparks = nullptr;
    FakePlayer carA{"carA"};
    FakePlayer carB{"carB"};
    CPGameObject wallObject{"wall"};
    phtest::SimulatorPtr simulator;
    PhRigidBody* bodyA = nullptr;
    PhRigidBody* bodyB = nullptr;
    PhKinematicBody* wall = nullptr;
};

} // namespace

// Among these normals, only those with zero x and y and a non-zero z leave the flag alone; the
// nearly upright (0.1, 0, 0.99) and the zero vector still set it.
TEST_F(CollisionCallbackTest, FlatGroundLeavesTheHitFlagAloneEveryOtherNormalSetsIt)
{
    const struct {
        Vector4 normal;
        std::uint8_t hit;
    } cases[] = {
        {V(0, 0, 1), 0},  {V(0, 0, -1), 0},       {V(0, 0, 0.2f), 0}, {V(1, 0, 0), 1},
        {V(0, -1, 0), 1}, {V(0.1f, 0, 0.99f), 1}, {V(0, 0, 0), 1},
    };
    for (const auto& c : cases) {
        NewFrame(0.0f);
        carA.hit = 0;
        sparks->spawns.clear();
        // Each case is a new frame, at speed 20 from (12, 16, 0).
        Collide(AgainstWall(V(0, 0, 0), V(12, 16, 0), c.normal));
        EXPECT_EQ(carA.hit, c.hit) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
        // Speed 20: strength 0.16, 25 * 0.16 * 0.5 = 2 sparks, ground or not.
        EXPECT_EQ(sparks->spawns.size(), 2u);
    }
}

TEST_F(CollisionCallbackTest, SparksAgainstAStaticSideFollowSpeedAndThePhysicsValue)
{
    const struct {
        Vector4 relativeVelocity;
        std::int32_t physicsValue;
        std::size_t sparks;
    } cases[] = {
        {V(12, 16, 0), 25, 2},  // strength 0.16: 2.0
        {V(3, 4, 0), 25, 0},    // strength 0.04: 0.5
        {V(0, 60, 80), 25, 10}, // strength 0.8: 10.0
        {V(0, 0, 0), 25, 0},    {V(12, 16, 0), 0, 0},
        {V(12, 16, 0), -25, 0}, {V(12, 16, 0), 1000, 40}, // 80 wanted; the frame's budget is 40
    };
    for (const auto& c : cases) {
        NewFrame(0.0f);
        // A physics value of 0 or below gives no sparks at any speed.
        GetGameSettings().physicsValue = c.physicsValue;
        sparks->spawns.clear();
        Collide(AgainstWall(V(0, 0, 0), c.relativeVelocity, V(1, 0, 0)));
        EXPECT_EQ(sparks->spawns.size(), c.sparks) << c.physicsValue << " " << c.relativeVelocity.y;
        // Each spark takes one request from the frame's forty, and each case starts a new frame.
        EXPECT_EQ(CPEffectManager::GetRemainingRequests(), 40 - static_cast<int>(c.sparks));
    }
}

TEST_F(CollisionCallbackTest, StaticSideSparksFlyBackAlongTheCarsRotationWithARandomSpread)
{
    carA.carRotation = {0.6f, 0.8f, 0.0f, 0.0f};
    // Speed 35: strength 0.28, 25 * 0.28 * 0.5 = 3.5, so 3 sparks.
    platform::SeedRand(11);
    // Every spark starts at the contact point (1, 2, 3); the expected direction comes from the
    // car's rotation alone.
    Collide(AgainstWall(V(1, 2, 3), V(21, 28, 0), V(1, 0, 0)));

    // 10 times the unit vector of (-0.6, -0.8, 0.45 * 0.8).
    const float length = std::sqrt(0.36f + 0.64f + 0.36f * 0.36f);
    const Vector3 direction{-6.0f / length, -8.0f / length, 3.6f / length};
    ExpectSparks(sparks->spawns, {1, 2, 3}, ExpectedSparks(11, direction, 3));
}

TEST_F(CollisionCallbackTest, AWallDentsTheCarWhereItStruckPushingTowardsTheCar)
{
    CPRenderObject* body = GiveBody(carA);
    // From (2, 0, 0) towards the car at the origin the ray enters the zone
    // around (1, 0, 0) at t = 0.7; pushed the other way it would miss.
    Collide(AgainstWall(V(2, 0, 0), V(12, 16, 0), V(-1, 0, 0)));
    // Damage per zone equals the strength, 0.008 times 20 = 0.16, and the struck vertex takes the
    // dent colour.
    const std::vector<float> damage = Damage(*body);
    ASSERT_FALSE(damage.empty());
    for (float zone : damage)
        EXPECT_NEAR(zone, 0.16f, 1e-6f);
    EXPECT_EQ(body->GetVertices()[0].diffuse, kDented);
}

TEST_F(CollisionCallbackTest, OnlyTheLevelsOwnPlayerHearsSlamAndItIsNotRestartedWhilePlaying)
{
    // carA is not the level's player yet, so nothing plays.
    Collide(AgainstWall(V(0, 0, 0), V(12, 16, 0), V(1, 0, 0)));
    EXPECT_FALSE(Slam()->IsPlaying());

    carA.levelPlayer = true;
    // A level player's ground touch at zero speed already starts slam from the beginning.
    Collide(AgainstWall(V(0, 0, 0), V(0, 0, 0), V(0, 0, 1))); // a touch of the ground will do
    ASSERT_TRUE(Slam()->IsPlaying());
    EXPECT_EQ(SlamPosition(), 0u);

    // 300 ms into the one-second sound it is still playing, so this hit leaves it at position 300
    // instead of starting it over.
    now += 300;
    Collide(AgainstWall(V(0, 0, 0), V(12, 16, 0), V(1, 0, 0)));
    EXPECT_TRUE(Slam()->IsPlaying());
    EXPECT_EQ(SlamPosition(), 300u);

    // 1300 ms is past the one-second length, so the next hit starts it again at 0.
    now += 1000; // over
    ASSERT_FALSE(Slam()->IsPlaying());
    Collide(AgainstWall(V(0, 0, 0), V(12, 16, 0), V(1, 0, 0)));
    EXPECT_TRUE(Slam()->IsPlaying());
    EXPECT_EQ(SlamPosition(), 0u);
}

TEST_F(CollisionCallbackTest, CarsHitEachOtherAndBothAreDentedByTheirRelativeSpeed)
{
    CPRenderObject* bodyOfA = GiveBody(carA);
    CPRenderObject* bodyOfB = GiveBody(carB);
    // Both cars take 0.4 in each zone from the single relative speed 5, which is ten times the
    // 0.008 per unit that a wall hit gives.
    Collide(CarAgainstCar(V(2, 0, 0), V(2, 0, 0), V(3, 4, 0)));
    EXPECT_EQ(carA.hit, 1);
    EXPECT_EQ(carB.hit, 1);
    for (const CPRenderObject* body : {bodyOfA, bodyOfB}) {
        const std::vector<float> damage = Damage(*body);
        ASSERT_FALSE(damage.empty());
        for (float zone : damage)
            EXPECT_NEAR(zone, 0.4f, 1e-6f); // 0.08 * 5
    }
}

TEST_F(CollisionCallbackTest, CarSparksFlyFromTheFasterCarAndItsPlayerHearsSlam)
{
    // The faster car is found from the bodies' velocities, not the contact's, and slam plays only
    // when that car is the level's player. In row 1, B at 4 beats A at 1, so u = (0, 1, 0) and the
    // direction is (0, -2, 2), and B is the player. In row 3, A wins at 5, so u = (0, 0, -1) and
    // the direction is (0, 0, 0).
    const struct {
        Vector4 velocityA, velocityB;
        bool levelPlayerA, levelPlayerB;
        Vector3 direction; // (-2 u.x, -2 u.y, 2 (u.z + 1)) of the faster car
        bool slam;
    } cases[] = {
        {V(1, 0, 0), V(0, 4, 0), false, true, {0, -2, 2}, true},
        {V(1, 0, 0), V(0, 4, 0), true, false, {0, -2, 2}, false},
        {V(0, 0, -5), V(0, 4, 0), true, false, {0, 0, 0}, true},
        {V(3, 0, 0), V(0, 3, 0), true, false, {0, -2, 2}, false}, // a tie goes to B
    };
    for (const auto& c : cases) {
        now += 5000; // any slam before is over
        NewFrame(0.05f);
        sparks->spawns.clear();
        carA.levelPlayer = c.levelPlayerA;
        carB.levelPlayer = c.levelPlayerB;
        bodyA->SetVelocity(c.velocityA);
        bodyB->SetVelocity(c.velocityB);
        platform::SeedRand(5);
        // The spawn point is pointOnA; pointOnB (9, 9, 9) is never used for it.
        Collide(CarAgainstCar(V(1, 2, 3), V(9, 9, 9), V(1, 1, 0)));
        ExpectSparks(sparks->spawns, {1, 2, 3}, ExpectedSparks(5, c.direction, 25));
        EXPECT_EQ(Slam()->IsPlaying(), c.slam) << c.velocityA.x;
    }
}

TEST_F(CollisionCallbackTest, CarSparksWaitForMoreThan38MillisecondsOfFrameTime)
{
    // The timer adds each frame's time once and throws sparks, then clears, when it passes 0.038.
    // In rows 4 to 6, 0.038 counted once for three contacts, plus 0.0, is still 0.038, so nothing
    // happens; another 0.001 makes 0.039 and 25 sparks.
    const PhContact crash = CarAgainstCar(V(0, 0, 0), V(0, 0, 0), V(1, 0, 0));
    const struct {
        float frameTime;
        int contacts;
        std::size_t sparks;
    } frames[] = {
        {0.05f, 2, 25},                 // the second contact of the frame finds the timer cleared
        {0.02f, 1, 0},  {0.02f, 1, 25}, // 0.04 gathered over two frames
        {0.038f, 3, 0},                 // not more than 0.038
        {0.0f, 1, 0},   {0.001f, 1, 25},
    };
    for (const auto& frame : frames) {
        NewFrame(frame.frameTime);
        sparks->spawns.clear();
        for (int i = 0; i < frame.contacts; ++i)
            Collide(crash);
        EXPECT_EQ(sparks->spawns.size(), frame.sparks) << frame.frameTime;
    }

    // Every contact counts the frame once, whatever its kinds.
    NewFrame(0.03f);
    // A contact that does nothing else still adds this frame's 0.03, so the next frame's 0.03
    // makes 0.06 and the crash throws sparks.
    PhContact idle = crash;
    idle.kindA = 0;
    Collide(idle);
    NewFrame(0.03f);
    sparks->spawns.clear();
    Collide(crash);
    EXPECT_EQ(sparks->spawns.size(), 25u);
}

TEST_F(CollisionCallbackTest, SparksShareTheFramesBudgetOfForty)
{
    NewFrame(0.05f);
    // With 38 of the forty used, only 2 of the 25 car sparks fit, and the budget is left at 0.
    GetGameClock().effectsThisFrame = 38; // dust and sparks so far
    Collide(CarAgainstCar(V(0, 0, 0), V(0, 0, 0), V(1, 0, 0)));
    EXPECT_EQ(sparks->spawns.size(), 2u);
    EXPECT_EQ(CPEffectManager::GetRemainingRequests(), 0);

    // A speed-100 wall hit would want 10 sparks, but none fit.
    Collide(AgainstWall(V(0, 0, 0), V(0, 60, 80), V(1, 0, 0)));
    EXPECT_EQ(sparks->spawns.size(), 2u);
    EXPECT_EQ(carA.hit, 1); // the rest of the contact still happens
}

TEST_F(CollisionCallbackTest, ContactsThatAreNotAMovingBodyAgainstAnotherBodyDoNothing)
{
    // Frame time 1.0, speed 100, a dentable body and both cars as level players leave nothing else
    // in the way, so only the kinds can stop each effect.
    CPRenderObject* body = GiveBody(carA);
    carA.levelPlayer = true;
    carB.levelPlayer = true;
    const struct {
        std::int32_t kindA, kindB;
    } cases[] = {{0, 0}, {0, 1}, {2, 0}, {1, 2}, {-1, 1}};
    for (const auto& c : cases) {
        NewFrame(1.0f);
        PhContact contact = CarAgainstCar(V(2, 0, 0), V(2, 0, 0), V(0, 60, 80));
        contact.kindA = c.kindA;
        contact.kindB = c.kindB;
        Collide(contact);
        EXPECT_TRUE(sparks->spawns.empty()) << c.kindA << c.kindB;
        EXPECT_EQ(carA.hit + carB.hit, 0) << c.kindA << c.kindB;
        EXPECT_EQ(Damage(*body), std::vector<float>(Damage(*body).size(), 0.0f));
        EXPECT_FALSE(Slam()->IsPlaying());
    }
}

TEST_F(CollisionCallbackTest, BodiesThatAreNoCarTakeNoPart)
{
    carA.levelPlayer = true;
    PhRigidBody* crate = simulator->CreateRigidBody();
    crate->SetUserData(&wallObject); // a level object, but no car
    // crate is a game object that is no car, ownerless has no user data, and a null body is tried
    // too.
    PhRigidBody* ownerless = simulator->CreateRigidBody();
    for (PhBody* body :
         {static_cast<PhBody*>(crate), static_cast<PhBody*>(ownerless), static_cast<PhBody*>(nullptr)}) {
        NewFrame(1.0f);
        PhContact alone = AgainstWall(V(0, 0, 0), V(0, 60, 80), V(1, 0, 0));
        alone.bodyA = body;
        Collide(alone);
        PhContact both = CarAgainstCar(V(0, 0, 0), V(0, 0, 0), V(1, 0, 0));
        both.bodyA = body;
        both.bodyB = crate;
        Collide(both);
        EXPECT_TRUE(sparks->spawns.empty());
        // Each pass adds 1.0 of frame time, and with no car nothing clears the timer.
        EXPECT_GT(GetSparkTimer(), 0.038f); // no car, no sparks: the timer waits
    }

    // One car is enough for a crash: it is hit and the sparks fly.
    NewFrame(1.0f);
    PhContact crash = CarAgainstCar(V(0, 0, 0), V(0, 0, 0), V(1, 0, 0));
    crash.bodyB = ownerless;
    // ownerless moves at 9 and is taken as the faster body, so carA hears nothing even though it
    // is the level's player.
    ownerless->SetVelocity(V(0, 9, 0));
    Collide(crash);
    EXPECT_EQ(carA.hit, 1);
    EXPECT_EQ(sparks->spawns.size(), 25u);
    EXPECT_FALSE(Slam()->IsPlaying()); // the faster one is no car
    CPPhysicsWorld::OnCollision(nullptr);
}

TEST_F(CollisionCallbackTest, ContactsWithNumbersThatAreNoNumbersAreIgnoredAndLogged)
{
    carA.levelPlayer = true;
    const struct {
        const char* what;
        PhContact contact;
    } cases[] = {
        {"point", AgainstWall(V(kNaN, 0, 0), V(12, 16, 0), V(1, 0, 0))},
        {"velocity", AgainstWall(V(0, 0, 0), V(12, kNaN, 0), V(1, 0, 0))},
        {"infinite velocity", AgainstWall(V(0, 0, 0), V(kInfinity, 0, 0), V(1, 0, 0))},
        {"normal", AgainstWall(V(0, 0, 0), V(12, 16, 0), V(0, 0, kNaN))},
        {"point on B", CarAgainstCar(V(0, 0, 0), V(0, -kInfinity, 0), V(12, 16, 0))},
    };
    // Frame time 1.0 would allow sparks, so an empty spawn list, no hit and silence show that the
    // whole contact was dropped.
    for (const auto& c : cases) {
        NewFrame(1.0f);
        Collide(c.contact);
        EXPECT_EQ(carA.hit, 0) << c.what;
        EXPECT_TRUE(sparks->spawns.empty()) << c.what;
        EXPECT_FALSE(Slam()->IsPlaying()) << c.what;
    }
    EXPECT_TRUE(log.Contains("a contact whose point, velocity or normal is not a number is ignored"));
}

TEST_F(CollisionCallbackTest, MissingManagersAndSoundsAndAFaultyCarDoNoHarm)
{
    carA.levelPlayer = true;
    // With no effect manager, no spark requests are used, yet slam still plays.
    ImportOverride<&PhysicsImports::effects> noEffectManager(nullptr);
    Collide(AgainstWall(V(0, 0, 0), V(0, 60, 80), V(1, 0, 0)));
    EXPECT_EQ(CPEffectManager::GetRemainingRequests(), 40);
    EXPECT_TRUE(Slam()->IsPlaying());

    // First a sound manager without slam, then none at all; the hit still lands.
    CPSoundManager silent(&engine.soundDevice); // "slam" never loaded
    ImportOverride<&SoundImports::sounds> installedSoundManager(&silent);
    Collide(AgainstWall(V(0, 0, 0), V(0, 60, 80), V(1, 0, 0)));
    ImportOverride<&SoundImports::sounds> noSoundManager(nullptr);
    Collide(AgainstWall(V(0, 0, 0), V(0, 60, 80), V(1, 0, 0)));
    EXPECT_EQ(carA.hit, 1);

    // A car whose rotation and position are no numbers still dents and
    // throws sparks without a direction of their own, never NaN ones.
    ImportOverride<&PhysicsImports::effects> installedEffectManager(&effects);
    GiveBody(carA);
    carA.SetPosition({kNaN, 0, 0});
    carA.carRotation = {kNaN, kNaN, 0, 0};
    // A new frame resets the budget; speed 100 asks for 25 times 0.8 times 0.5 = 10 sparks.
    NewFrame(0.0f);
    Collide(AgainstWall(V(2, 0, 0), V(0, 60, 80), V(1, 0, 0)));
    ASSERT_EQ(sparks->spawns.size(), 10u);
    for (const auto& spawn : sparks->spawns) {
        EXPECT_TRUE(std::isfinite(spawn.velocity.x) && std::isfinite(spawn.velocity.z));
        // A vectorC of pure gravity means r multiplied a zero direction for every spark.
        EXPECT_TRUE(Near(spawn.vectorC, {0, 0, -9.8f}));
    }
}
