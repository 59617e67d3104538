/*
 * Tests CPPhysicsWorld, which owns a level's simulator and is installed as the physics world
 * service for each fixture test. Init sets the simulator's sizes, gravity, materials, collision
 * responses and the world's callbacks. AddLevelObject gives each game object's physics data a
 * rigid body (mass 0 or more) or a kinematic body (negative mass), with one geometry per collision
 * part, and BuildBody places the rigid ones. RemoveObject parks bodies ever lower and queues
 * events, which Step clears while it advances the simulation and moves moving objects to their
 * bodies. BuildCollisionMesh turns a placed terrain mesh into the collision mesh, lends it to the
 * renderer, and serves terrain queries that write triangle indices into each body's physics data.
 */
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "Render/PRender.h"
#include "Render/RenderObject.h"
#include "core/GameClock.h"
#include "core/GameObject.h"
#include "core/Singletons.h"
#include "physics/CarControls.h"
#include "physics/PhysicData.h"
#include "platform/HeadlessGraphicsDevice.h"
#include "platform/Math.h"
#include "platform/QuaternionMath.h"
#include "core/ServiceOverride.h"
#include "physics/PhysicsImports.h"

using namespace phtest;

namespace {

// The car of a car's game object, as far as the physics world reaches it.
class FakeCar : public CPObject, public CPCarControls {
  public:
    std::uint32_t GetObjectSize() const override { return sizeof(FakeCar); }
    std::string GetTypeName() const override { return "FakeCar"; }
    // Records the last inputs and counts calls, so a test can check both the values and that
    // refused requests never arrived.
    void SetControls(float t, float s) override
    {
        throttle = t;
        steering = s;
        ++calls;
    }
    float throttle = 0.0f, steering = 0.0f;
    int calls = 0;
};

// A physics world that is the singleton for one test, with a level's
// simulator.
class PhysicsWorldTest : public ::testing::Test {
  protected:
    // Init must succeed before any test body runs, because AddLevelObject refuses an uninitialised
    // world.
    void SetUp() override { ASSERT_TRUE(world.Init()); }
    // Objects are deleted here, before the members are destroyed, so their physics data goes while
    // the world and its simulator still exist.
    void TearDown() override
    {
        for (CPGameObject* object : m_objects)
            delete object;
    }

    // A game object (deleted by the fixture) at a place, with physics data
    // of the given mass; the parts are added by the test.
    CPGameObject& Object(float mass, Vector3 position = {}, Quaternion rotation = {})
    {
        auto* object = new CPGameObject("object" + std::to_string(m_objects.size()));
        m_objects.push_back(object);
        object->SetPosition(position);
        object->SetRotation(rotation);
        auto* data = new CPPhysicData(object);
        // Only the mass matters here: a negative mass gives a kinematic body, any other a rigid
        // one.
        data->SetBox(1, 1, 1, mass);
        object->Parts().SetPhysicData(CPObjectPtr(data));
        return *object;
    }

    ScopedLogFile log;
    CPPhysicsWorld world;

  private:
    // Installs world as the service for the fixture's lifetime. It is declared after world, so it
    // is destroyed first and the service never points at a destroyed world.
    ServiceOverride<GetPhysicsWorld, SetPhysicsWorld> m_installed{&world};
    std::vector<CPGameObject*> m_objects;
};

PhGeometry& FirstGeometry(const CPGameObject& object)
{
    // at(0) throws if the object has no parts; the geometry stays null until AddLevelObject builds
    // it.
    return *object.Parts().GetPhysicData()->GetParts().at(0).geometry;
}

// A flat square of ground, two triangles from (0, 0) to (size, size) at
// height z, owned by a game object placed at `position`.
struct Terrain {
    CPGameObject object{"terrain"};
    CPRenderObject* mesh = new CPRenderObject(&object);

    Terrain(float size, float z, Vector3 position = {})
    {
        object.Parts().SetRenderObject(CPObjectPtr(mesh), CPGameObject::kMeshObject);
        object.SetPosition(position);
        object.UpdateBounds();
        const float corners[4][2] = {{0, 0}, {size, 0}, {0, size}, {size, size}};
        for (const auto& c : corners) {
            CPMeshVertex v;
            v.position = Vector3{c[0], c[1], z};
            mesh->GetVertices().push_back(v);
        }
        // Triangles (0, 1, 2) and (1, 3, 2) split the square along the diagonal from (size, 0) to
        // (0, size).
        mesh->GetIndices() = {0, 1, 2, 1, 3, 2};
    }
};

} // namespace

TEST_F(PhysicsWorldTest, InitGivesTheLevelsSimulatorItsSizesGravityMaterialsResponsesAndCallbacks)
{
    PhSimulator* simulator = world.GetSimulator();
    ASSERT_NE(simulator, nullptr);
    const PhSizeInfo& sizes = simulator->GetSizeInfo();
    const std::int32_t expected[12] = {500, 1000, 500, 50, 1500, 5000, 150, 150, 10, 1000, 200, -1};
    const std::int32_t actual[12] = {sizes.rigidBodiesCount,
                                     sizes.kinematicBodiesCount,
                                     sizes.rigidParticleCount,
                                     sizes.constraintSetsCount,
                                     sizes.overlappedPairsCount,
                                     sizes.geometriesCount,
                                     sizes.count6,
                                     sizes.count7,
                                     sizes.count8,
                                     sizes.sensorsCount,
                                     sizes.count10,
                                     sizes.count11};
    // The index in the message names the failing count, in the order of the array above.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(actual[i], expected[i]) << "count " << i;
    EXPECT_VEC3_NEAR(simulator->GetGravity(), 0, 0, -9.8f, 1e-6f);

    struct MaterialCase {
        int index;
        float values[3];
    };
    const MaterialCase materials[] = {
        {0, {0.2f, 0.0f, 0.0f}}, {1, {0.2f, 0.0f, 0.0f}}, {2, {0.5f, 0.4f, 1.0f}}};
    for (const MaterialCase& m : materials) {
        for (int v = 0; v < 3; ++v)
            EXPECT_FLOAT_EQ(simulator->GetMaterial(m.index).value[v], m.values[v]) << m.index << ", " << v;
    }
    PhResponseTable& responses = simulator->GetResponseTable();
    EXPECT_EQ(responses.Get(0, 0), 3);
    EXPECT_EQ(responses.Get(0, -1), 3);
    EXPECT_EQ(responses.Get(1, 1), 1);
    EXPECT_EQ(responses.Get(0, 1), 1);
    // The world's static functions serve as the simulator's callbacks, so collisions and terrain
    // queries come back through CPPhysicsWorld.
    EXPECT_EQ(simulator->GetCollisionCallback(), &CPPhysicsWorld::OnCollision);
    EXPECT_EQ(simulator->GetTerrainQueryCallback(), &CPPhysicsWorld::QueryTerrainTriangles);
}

TEST_F(PhysicsWorldTest, ASecondInitGivesUpTheFirstSimulatorAndItsBodies)
{
    CPGameObject& object = Object(1);
    object.Parts().GetPhysicData()->AddBoxPart({}, {}, 1, 1, 1, 1);
    ASSERT_TRUE(world.AddLevelObject(CPObjectPtr(&object), 1, 1));
    // The removal queues one event, which the second Init must drop together with the old bodies.
    ASSERT_TRUE(world.RemoveObject(CPObjectPtr(object.Parts().GetPhysicData())));
    ASSERT_EQ(world.GetEvents().size(), 1u);

    ASSERT_TRUE(world.Init());
    EXPECT_NE(world.GetSimulator(), nullptr);
    EXPECT_EQ(object.Parts().GetPhysicData()->GetRigidBody(), nullptr);
    EXPECT_EQ(object.Parts().GetPhysicData()->GetParts()[0].geometry, nullptr);
    EXPECT_TRUE(world.GetEvents().empty()) << "events of the old bodies go with them";
    // The object can be built into the new simulator.
    EXPECT_TRUE(world.AddLevelObject(CPObjectPtr(&object), 1, 1));
}

TEST_F(PhysicsWorldTest, EachCollisionPartBecomesAGeometryOfTheBody)
{
    // sin 45° equals cos 45°, so (0, 0, s, s) is a quarter turn about z.
    const float s = 0.70710678f;
    struct Case {
        const char* what;
        bool cylinder;
        Quaternion rotation;
        float sizes[3];
        std::int32_t kind;
        float shape[3];
        float rows[2][3]; // the first two rotation rows
    };
    // Boxes take their second and third sizes exchanged; a part's rotation
    // is turned the other way: a quarter turn about z becomes -90 degrees.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // clang-format off
    const Case cases[] = {
        {"box, (0, 0, 0, 2) is no rotation", false, {0, 0, 0, 2}, {1, 2, 3}, kPhGeometryBox,
         {0.5f, 1.5f, 1.0f}, {{1, 0, 0}, {0, 1, 0}}},
        {"box turned about z", false, {0, 0, s, s}, {2, 2, 2}, kPhGeometryBox,
         {1, 1, 1}, {{0, -1, 0}, {1, 0, 0}}},
        {"cylinder (diameter 0.6, height 1.5)", true, {0, 0, 0, 1}, {0.6f, 1.5f, 0}, kPhGeometryCylinder,
         {0.3f, 0.09f, 0.75f}, {{1, 0, 0}, {0, 1, 0}}},
        {"a rotation without length is none", false, {0, 0, 0, 0}, {1, 1, 1}, kPhGeometryBox,
         {0.5f, 0.5f, 0.5f}, {{1, 0, 0}, {0, 1, 0}}},
        {"a rotation that is not a number is none", false, {nan, 0, 0, 1}, {1, 1, 1}, kPhGeometryBox,
         {0.5f, 0.5f, 0.5f}, {{1, 0, 0}, {0, 1, 0}}},
    };
    // clang-format on
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A negative mass, so each case's object gets a kinematic body.
        CPGameObject& object = Object(-1);
        CPPhysicData& data = *object.Parts().GetPhysicData();
        if (k.cylinder)
            data.AddCylinderPart({1, 2, 3}, k.rotation, k.sizes[0], k.sizes[1], 1);
        else
            data.AddBoxPart({1, 2, 3}, k.rotation, k.sizes[0], k.sizes[1], k.sizes[2], 1);
        // The third argument, 7, must come through as the geometry's material index.
        ASSERT_TRUE(world.AddLevelObject(CPObjectPtr(&object), 1, 7));
        const PhGeometry& geometry = FirstGeometry(object);
        EXPECT_EQ(geometry.kind, k.kind);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(geometry.shape[i], k.shape[i], 1e-6f) << "shape " << i;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(geometry.localTransform.m[r][c], k.rows[r][c], 1e-6f) << "row " << r << ", " << c;
        // Row 3 carries the part's position (1, 2, 3) exactly.
        EXPECT_VEC3_NEAR(RowOf(geometry.localTransform, 3), 1, 2, 3, 0.0f);
        EXPECT_FLOAT_EQ(geometry.localTransform.m[3][3], 1.0f);
        EXPECT_EQ(geometry.materialIndex, 7);
    }
}

TEST_F(PhysicsWorldTest, TheMassChoosesTheBody)
{
    struct Case {
        const char* what;
        float mass;
        bool particle;
        bool rigid;
        std::int32_t kind;
    };
    const Case cases[] = {
        {"mass 0 moves", 0.0f, false, true, kPhRigidBody},
        {"a positive mass", 5.0f, false, true, kPhRigidBody},
        {"a particle", 5.0f, true, true, kPhRigidParticle},
        {"a negative mass is static", -1.0f, false, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The rotation (0, 0, 0, 3) has length 3, so the kinematic body's first row (1, 0, 0)
        // shows it was normalised.
        CPGameObject& object = Object(k.mass, {4, 5, 6}, {0, 0, 0, 3});
        CPPhysicData& data = *object.Parts().GetPhysicData();
        data.SetParticleFlag(k.particle);
        data.AddBoxPart({}, {}, 2, 2, 2, 1);
        ASSERT_TRUE(world.AddLevelObject(CPObjectPtr(&object), 1, 1));
        if (k.rigid) {
            ASSERT_NE(data.GetRigidBody(), nullptr);
            EXPECT_EQ(data.GetKinematicBody(), nullptr);
            EXPECT_EQ(data.GetRigidBody()->kind, k.kind);
            EXPECT_EQ(data.GetRigidBody()->GetUserData(), &object);
            EXPECT_EQ(data.GetRigidBody()->geometries.count, 1);
            EXPECT_TRUE(data.GetCollisionFlag());
            // Placed later, by BuildBody.
            EXPECT_VEC3_NEAR(data.GetRigidBody()->GetPos(), 0, 0, 0, 0.0f);
        } else {
            PhKinematicBody* body = data.GetKinematicBody();
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(data.GetRigidBody(), nullptr);
            EXPECT_EQ(body->userData, &object);
            EXPECT_FALSE(data.GetCollisionFlag()) << "a static body keeps the flag as it was";
            EXPECT_VEC3_NEAR(body->position, 4, 5, 6, 0.0f);
            EXPECT_FLOAT_EQ(body->rotationRows[0].x, 1.0f);
            // The box of size 2 centred at z = 6 spans z = 5 to 7.
            EXPECT_NEAR(body->worldMin.z, 5.0f, 1e-5f);
            EXPECT_NEAR(body->worldMax.z, 7.0f, 1e-5f);
        }
    }
}

TEST_F(PhysicsWorldTest, ObjectsThatGetNoBodyAreTurnedAwayWithAReport)
{
    CPGameObject plain("plain");
    EXPECT_FALSE(world.AddLevelObject(CPObjectPtr(&plain), 1, 1)) << "no physics data";
    EXPECT_FALSE(world.AddLevelObject(CPObjectPtr(), 1, 1));
    FakeCar notAnObject;
    EXPECT_FALSE(world.AddLevelObject(CPObjectPtr(&notAnObject), 1, 1));

    CPGameObject& twice = Object(1);
    ASSERT_TRUE(world.AddLevelObject(CPObjectPtr(&twice), 1, 1));
    PhRigidBody* body = twice.Parts().GetPhysicData()->GetRigidBody();
    // A second add is refused, and the first body stays in place.
    EXPECT_FALSE(world.AddLevelObject(CPObjectPtr(&twice), 1, 1));
    EXPECT_EQ(twice.Parts().GetPhysicData()->GetRigidBody(), body);

    // A NaN mass is refused and leaves no body behind.
    CPGameObject& broken = Object(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(world.AddLevelObject(CPObjectPtr(&broken), 1, 1));
    EXPECT_EQ(broken.Parts().GetPhysicData()->GetRigidBody(), nullptr);

    // A world whose Init was never called refuses every object.
    CPPhysicsWorld uninitialised;
    CPGameObject& early = Object(1);
    EXPECT_FALSE(uninitialised.AddLevelObject(CPObjectPtr(&early), 1, 1));

    const std::string text = log.Read();
    for (const char* line :
         {"not a game object", "is in the world already", "not a number", "Init comes first"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(PhysicsWorldTest, RemovalParksTheBodyLowerEachTimeAndStartsAgainBelow100000)
{
    CPGameObject& moving = Object(1);
    moving.Parts().GetPhysicData()->AddBoxPart({}, {}, 1, 1, 1, 1);
    moving.Parts().GetPhysicData()->SetControllerFlag(true);
    CPGameObject& still = Object(-1);
    for (CPGameObject* object : {&moving, &still})
        ASSERT_TRUE(world.AddLevelObject(CPObjectPtr(object), 1, 1));
    // Building the body gives it a controller, whose listener is checked after parking.
    ASSERT_TRUE(moving.Parts().GetPhysicData()->BuildBody());
    PhRigidBody* rigid = moving.Parts().GetPhysicData()->GetRigidBody();
    PhKinematicBody* kinematic = still.Parts().GetPhysicData()->GetKinematicBody();

    ASSERT_TRUE(world.RemoveObject(CPObjectPtr(moving.Parts().GetPhysicData())));
    // The first removal parks at -1000 and the second at -1500; each lowers the depth by 500,
    // which leaves -2000 for the next.
    EXPECT_VEC3_NEAR(rigid->GetPos(), 0, 0, -1000, 0.0f);
    EXPECT_FALSE(rigid->IsActive());
    EXPECT_EQ(moving.Parts().GetPhysicData()->GetRigidBody(), nullptr);
    EXPECT_EQ(moving.Parts().GetPhysicData()->GetController(), nullptr);
    EXPECT_EQ(moving.Parts().GetPhysicData()->GetParts()[0].geometry, nullptr);
    ASSERT_NE(rigid->controllers.head, nullptr);
    // The controller stays on the parked body, but its listener is cleared.
    EXPECT_EQ(rigid->controllers.head->listener, nullptr) << "the parked body no longer calls the data";
    ASSERT_TRUE(world.RemoveObject(CPObjectPtr(still.Parts().GetPhysicData())));
    EXPECT_VEC3_NEAR(kinematic->position, 0, 0, -1500, 0.0f);
    EXPECT_FALSE(kinematic->IsActive());
    EXPECT_EQ(still.Parts().GetPhysicData()->GetKinematicBody(), nullptr);
    ASSERT_EQ(world.GetEvents().size(), 2u);
    EXPECT_EQ(world.GetEvents()[0].rigidBody, rigid);
    EXPECT_EQ(world.GetEvents()[0].kinematicBody, nullptr);
    EXPECT_EQ(world.GetEvents()[1].kinematicBody, kinematic);
    EXPECT_EQ(world.GetEvents()[1].code, CPPhysicsWorld::kEventRemoved);

    // A physics data without a body still lowers the depth: from -2000 it
    // takes 196 removals to reach -100000, which is kept; the next goes
    // below and starts again at -1000.
    CPPhysicData bodiless(nullptr);
    EXPECT_FLOAT_EQ(world.GetParkingDepth(), -2000.0f);
    // -2000 - 196 × 500 = -100000.
    for (int i = 0; i < 196; ++i)
        world.RemoveObject(CPObjectPtr(&bodiless));
    EXPECT_FLOAT_EQ(world.GetParkingDepth(), -100000.0f);
    world.RemoveObject(CPObjectPtr(&bodiless));
    EXPECT_FLOAT_EQ(world.GetParkingDepth(), -1000.0f);
    // Removals of bodiless data queue no events.
    EXPECT_EQ(world.GetEvents().size(), 2u);

    // The game object itself is not physics data and is refused.
    EXPECT_FALSE(world.RemoveObject(CPObjectPtr(&moving)));
    EXPECT_NE(log.Read().find("not a physics data"), std::string::npos);
}

TEST_F(PhysicsWorldTest, TheStepRunsTheSimulationWithTheFrameTimeAndEmptiesTheEvents)
{
    CPGameObject& object = Object(2);
    CPPhysicData& data = *object.Parts().GetPhysicData();
    data.SetControllerFlag(true);
    ASSERT_TRUE(world.AddLevelObject(CPObjectPtr(&object), 1, 1));
    ASSERT_TRUE(data.BuildBody());
    data.SetImposeFlag(true);
    data.SetImposedVelocity(V(0, 7, 0));
    CPGameObject& gone = Object(-1);
    ASSERT_TRUE(world.AddLevelObject(CPObjectPtr(&gone), 1, 1));
    // This removal queues an event that the step below must clear.
    ASSERT_TRUE(world.RemoveObject(CPObjectPtr(gone.Parts().GetPhysicData())));

    // Step takes its time step from the frame time set here.
    SetFrameTime(0.02f);
    world.Step();
    EXPECT_VEC3_NEAR(data.GetRigidBody()->velocity, 0, 7, 0, 0.0f);
    EXPECT_TRUE(world.GetEvents().empty());
    EXPECT_EQ(world.GetTaskType(), CPPhysicsWorld::kTaskType);
    EXPECT_EQ(world.GetPriority(), 400);

    CPPhysicsWorld idle;
    // A world without a simulator must return from Step without doing anything.
    idle.Step(); // no simulator: nothing to do
}

// The scene draws, and the race measures, the game objects: after each
// step a moving body's object stands where its body is, turned as it is,
// while its body is not put back; an object with a kinematic body keeps
// its own place.
TEST_F(PhysicsWorldTest, AfterTheStepEachMovingObjectStandsWhereItsBodyIs)
{
    const Quaternion tilted = QuaternionFromAxisAngle(Vector3{1, 0, 0}, 0.3f);
    CPGameObject& falling = Object(2, Vector3{5, 6, 40}, tilted);
    ASSERT_TRUE(world.AddLevelObject(CPObjectPtr(&falling), 1, 1));
    ASSERT_TRUE(falling.Parts().GetPhysicData()->BuildBody());
    PhRigidBody* body = falling.Parts().GetPhysicData()->GetRigidBody();
    body->SetVelocity(Vector4{3, 0, 0, 0});
    body->SetAngularMomentum(Vector4{0, 0, 2, 0});
    // A negative mass gives a kinematic body, whose object must not be moved by the step.
    CPGameObject& wall = Object(-1, Vector3{1, 2, 3});
    ASSERT_TRUE(world.AddLevelObject(CPObjectPtr(&wall), 1, 1));

    SetFrameTime(0.02f);
    // 25 steps of 0.02 make 0.5 time units; the bounds only require that x grew past 5.5 and z
    // fell below 40.
    for (int i = 0; i < 25; ++i)
        world.Step();
    const Vector4 p = body->GetPos();
    EXPECT_GT(p.x, 5.5f);
    EXPECT_LT(p.z, 40.0f);
    const Vector3 at = falling.GetPosition();
    // Exact equality: the object's position is the body's position, not a value recomputed from
    // it.
    EXPECT_EQ(at.x, p.x);
    EXPECT_EQ(at.y, p.y);
    EXPECT_EQ(at.z, p.z);
    // The same turn, whichever sign the quaternion came out with.
    const Quaternion q = falling.GetRotation();
    const Quaternion b = body->orientation;
    // q and -q describe the same rotation, so the absolute value of the dot product is compared
    // with 1.
    const float dot = q.x * b.x + q.y * b.y + q.z * b.z + q.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
    EXPECT_LT(std::fabs(q.x * tilted.x + q.y * tilted.y + q.z * tilted.z + q.w * tilted.w), 0.9999f)
        << "the spin turned the object";
    // Its matrices and boxes, which the frame draws and tests by, came
    // along.
    const Matrix4& placed = falling.Placement().GetWorldMatrix();
    EXPECT_FLOAT_EQ(placed.m[3][0], p.x);
    EXPECT_FLOAT_EQ(placed.m[3][2], p.z);
    // The world matrix is already refreshed, not merely marked for a later update.
    EXPECT_FALSE(falling.Placement().IsDirty());
    const AxisBox& box = falling.Placement().GetOwnBox();
    EXPECT_LE(box.minimum.x, p.x);
    EXPECT_GE(box.maximum.x, p.x);
    EXPECT_LE(box.minimum.z, p.z);
    EXPECT_GE(box.maximum.z, p.z);
    // Following its body did not move the body back.
    world.Step();
    // The next step continues from p, showing the body was not reset to the object's old place.
    EXPECT_GT(body->GetPos().x, p.x);
    EXPECT_EQ(wall.GetPosition().x, 1.0f);
    EXPECT_EQ(wall.GetPosition().z, 3.0f);
}

// What is drawn of a moving object is placed by its world matrix, and its
// children (a car's wheels) by theirs: after the step both follow the body,
// not only the object's position.
TEST_F(PhysicsWorldTest, AfterTheStepAMovingObjectAndItsChildrenAreDrawnWhereItsBodyIs)
{
    CPGameObject& moving = Object(2, Vector3{5, 6, 40});
    auto* wheel = new CPGameObject("wheel");
    wheel->SetPosition(Vector3{1, 0, 0});
    // The child sits one unit along x from its parent, so once moved it should stay 1 away from
    // the body.
    moving.AddChild(CPObjectPtr(wheel));
    moving.UpdateBounds();
    ASSERT_TRUE(world.AddLevelObject(CPObjectPtr(&moving), 1, 1));
    ASSERT_TRUE(moving.Parts().GetPhysicData()->BuildBody());
    PhRigidBody* body = moving.Parts().GetPhysicData()->GetRigidBody();
    body->SetVelocity(Vector4{3, 0, 0, 0});

    SetFrameTime(0.02f);
    for (int i = 0; i < 10; ++i)
        world.Step();
    const Vector4 p = body->GetPos();
    ASSERT_GT(p.x, 5.3f);
    const Matrix4& placed = moving.Placement().GetWorldMatrix();
    EXPECT_FLOAT_EQ(placed.m[3][0], p.x);
    EXPECT_FLOAT_EQ(placed.m[3][1], p.y);
    EXPECT_FLOAT_EQ(placed.m[3][2], p.z);
    const Vector3 wheelAt = TransformPoint(Vector3{}, wheel->Placement().GetWorldMatrix());
    EXPECT_NEAR(Length(wheelAt - Vector3{p.x, p.y, p.z}), 1.0f, 1e-4f);
}

TEST_F(PhysicsWorldTest, DrivingInputsReachTheCarOfACarObject)
{
    CPGameObject carObject("jeep");
    auto* car = new FakeCar;
    carObject.Parts().SetPhysicsObject(CPObjectPtr(car));
    // A game object whose physics object is a car forwards the inputs and reports success.
    EXPECT_TRUE(CPPhysicsWorld::SetCarControls(CPObjectPtr(&carObject), 0.75f, -0.5f));
    EXPECT_FLOAT_EQ(car->throttle, 0.75f);
    EXPECT_FLOAT_EQ(car->steering, -0.5f);

    CPGameObject walker("walker");
    EXPECT_FALSE(CPPhysicsWorld::SetCarControls(CPObjectPtr(&walker), 1, 0));
    // The car passed directly, which is not a game object, is refused, so its call count stays at
    // 1.
    EXPECT_FALSE(CPPhysicsWorld::SetCarControls(CPObjectPtr(car), 1, 0));
    EXPECT_EQ(car->calls, 1);
    // The log quotes the object's name.
    EXPECT_NE(log.Read().find("\"walker\" has no car"), std::string::npos);
    // The link is cleared before the car is deleted, so carObject never holds a deleted car.
    carObject.Parts().SetPhysicsObject(CPObjectPtr());
    delete car;
}

TEST_F(PhysicsWorldTest, TheCollisionMeshIsBuiltInTheWorldAndLentToTheRenderer)
{
    platform::HeadlessGraphicsDevice device;
    CPRender render(&device);
    // Installs render as the physics imports' renderer for this test.
    ImportOverride<&PhysicsImports::render> installedRender(&render);
    {
        // The inner world is destroyed at the end of this block, which must clear the renderer's
        // link.
        CPPhysicsWorld level;
        Terrain terrain(40, 2, {100, 0, 0});
        ASSERT_TRUE(level.BuildCollisionMesh(CPObjectPtr(terrain.mesh)));
        EXPECT_EQ(render.GetTerrainMesh(), &level.GetCollisionMesh());
        const CPCollisionMesh& mesh = level.GetCollisionMesh();
        EXPECT_EQ(mesh.GetTriangleCount(), 2);
        // Vertex 3 at (40, 40, 2) is moved by the owner's position (100, 0, 0) to (140, 40, 2).
        EXPECT_VEC3_NEAR(mesh.GetVertices()[3], 140, 40, 2, 1e-5f);
        EXPECT_FLOAT_EQ(level.GetNearestVertexHeight({139, 39, 0}), 2.0f);

        // A mesh that cannot be built leaves neither mesh nor renderer link.
        Terrain broken(40, std::numeric_limits<float>::infinity());
        // An infinite height makes the build fail, which also clears the mesh built before it.
        EXPECT_FALSE(level.BuildCollisionMesh(CPObjectPtr(broken.mesh)));
        EXPECT_EQ(render.GetTerrainMesh(), nullptr);
        EXPECT_TRUE(level.GetCollisionMesh().IsEmpty());

        // Built again, so the world's destruction is what has to clear the link.
        ASSERT_TRUE(level.BuildCollisionMesh(CPObjectPtr(terrain.mesh)));
    }
    EXPECT_EQ(render.GetTerrainMesh(), nullptr) << "cleared before the mesh went";
}

TEST_F(PhysicsWorldTest, ATerrainThatIsNoPlacedMeshIsRefused)
{
    // An empty pointer, a plain game object and an ownerless render object are each refused.
    EXPECT_FALSE(world.BuildCollisionMesh(CPObjectPtr()));
    CPGameObject notAMesh("group");
    EXPECT_FALSE(world.BuildCollisionMesh(CPObjectPtr(&notAMesh)));
    CPRenderObject ownerless(nullptr);
    EXPECT_FALSE(world.BuildCollisionMesh(CPObjectPtr(&ownerless)));
    const std::string text = log.Read();
    EXPECT_NE(text.find("not a mesh render object"), std::string::npos);
    EXPECT_NE(text.find("has no owner"), std::string::npos);
}

TEST_F(PhysicsWorldTest, TheTerrainQueryFillsThePhysicsDataOfTheBodysObject)
{
    Terrain terrain(40, 0);
    ASSERT_TRUE(world.BuildCollisionMesh(CPObjectPtr(terrain.mesh)));
    CPGameObject& car = Object(1);
    ASSERT_TRUE(world.AddLevelObject(CPObjectPtr(&car), 1, 1));
    PhRigidBody* body = car.Parts().GetPhysicData()->GetRigidBody();
    const CPCollisionMesh& mesh = world.GetCollisionMesh();

    const std::int32_t* indices = nullptr;
    const PhTerrainTriangle* triangles = nullptr;
    const Vector4* vertices = nullptr;
    std::int32_t indexCount = -1, triangleCount = -1;
    // The query box runs from (5, 5, 0) to (7, 7, 2).
    CPPhysicsWorld::QueryTerrainTriangles(V(5, 5, 0), V(7, 7, 2), &indices, &triangles, &vertices,
                                          &indexCount, &triangleCount, body);
    // Cell (1, 1) and the eight around it, all under the first triangle
    // only: the second lies beyond the diagonal x + y = 40.
    EXPECT_EQ(indexCount, 9);
    EXPECT_EQ(car.Parts().GetPhysicData()->GetTerrainTriangleCount(), 9);
    EXPECT_EQ(indices, car.Parts().GetPhysicData()->GetTerrainTriangles());
    // All nine entries are 0, the index of the first triangle.
    EXPECT_EQ(std::vector<std::int32_t>(indices, indices + 9), std::vector<std::int32_t>(9, 0));
    EXPECT_EQ(triangles, mesh.GetTriangles());
    EXPECT_EQ(vertices, mesh.GetVertices());
    // triangleCount is the total number of triangles in the mesh, not the number listed.
    EXPECT_EQ(triangleCount, 2);

    // Bodies the query cannot serve get an empty list.
    body->SetUserData(nullptr);
    CPPhysicsWorld::QueryTerrainTriangles(V(5, 5, 0), V(7, 7, 2), &indices, &triangles, &vertices,
                                          &indexCount, &triangleCount, body);
    EXPECT_EQ(indexCount, 0);
    EXPECT_EQ(indices, nullptr);
    EXPECT_EQ(triangleCount, 2);

    SimulatorPtr other = MakeSimulator();
    PhRigidBody* stranger = other->CreateRigidBody();
    stranger->SetUserData(&car);
    // A body from another simulator gets neither a list nor the mesh.
    CPPhysicsWorld::QueryTerrainTriangles(V(5, 5, 0), V(7, 7, 2), &indices, &triangles, &vertices,
                                          &indexCount, &triangleCount, stranger);
    EXPECT_EQ(indexCount, 0);
    EXPECT_EQ(triangleCount, 0);
    // Every output pointer and the body are null; the test passes only if this call returns.
    CPPhysicsWorld::QueryTerrainTriangles(V(5, 5, 0), V(7, 7, 2), nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr);
}

TEST_F(PhysicsWorldTest, TheTerrainQueryListsWhatTheMeshWouldListForEveryBoxInTurn)
{
    // A query whose box samples the cells of the body's last one finds its
    // list made; a list written by anyone else, or a mesh built anew, must
    // not be mistaken for it.
    Terrain wide(40, 0);
    Terrain narrow(8, 0);
    ASSERT_TRUE(world.BuildCollisionMesh(CPObjectPtr(wide.mesh)));
    CPGameObject& car = Object(1);
    ASSERT_TRUE(world.AddLevelObject(CPObjectPtr(&car), 1, 1));
    PhRigidBody* body = car.Parts().GetPhysicData()->GetRigidBody();
    CPPhysicData& data = *car.Parts().GetPhysicData();
    // Reads go through a const reference, so reading alone cannot change the list.
    const CPPhysicData& view = data; // reading through it forgets nothing

    enum Before { kNothing, kWriteList, kWriteCount, kBuildNarrow, kBuildWide };
    struct Case {
        Before before;
        Vector4 a, b;
    };
    const Case cases[] = {
        {kNothing, V(5, 5, 0), V(7, 7, 2)},
        {kNothing, V(5.5f, 5.5f, 0), V(7.5f, 7.5f, 2)}, // the same cells
        {kNothing, V(30, 30, 0), V(33, 33, 2)},         // others, with the second triangle
        {kNothing, V(5, 5, 0), V(7, 7, 2)},
        {kWriteList, V(5.2f, 5.2f, 0), V(7.2f, 7.2f, 2)},
        {kWriteCount, V(5.1f, 5.1f, 0), V(7.1f, 7.1f, 2)},
        {kBuildNarrow, V(5, 5, 0), V(7, 7, 2)},
        {kNothing, V(5.5f, 5.5f, 0), V(7.5f, 7.5f, 2)},
        {kBuildWide, V(5, 5, 0), V(7, 7, 2)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (c.before == kWriteList) {
            // Writes into the stored list behind the query's back.
            data.GetTerrainTriangles()[0] = 1;
        } else if (c.before == kWriteCount) {
            // Changes the stored count behind the query's back.
            data.SetTerrainTriangleCount(1);
        } else if (c.before == kBuildNarrow || c.before == kBuildWide) {
            // Rebuilding the mesh must make any list made from the previous mesh unusable.
            ASSERT_TRUE(
                world.BuildCollisionMesh(CPObjectPtr(c.before == kBuildNarrow ? narrow.mesh : wide.mesh)));
        }
        // The expected list comes straight from the mesh's own Query, trimmed to the count that
        // Query returns.
        std::vector<std::int32_t> expected(CPPhysicData::kTerrainQuerySize);
        expected.resize(static_cast<std::size_t>(
            world.GetCollisionMesh().Query(c.a, c.b, expected.data(), CPPhysicData::kTerrainQuerySize)));
        ASSERT_FALSE(expected.empty()) << "case " << i;

        const std::int32_t* indices = nullptr;
        std::int32_t indexCount = -1;
        CPPhysicsWorld::QueryTerrainTriangles(c.a, c.b, &indices, nullptr, nullptr, &indexCount, nullptr,
                                              body);
        // The returned indices must point into the data's own list.
        ASSERT_EQ(indices, view.GetTerrainTriangles()) << "case " << i;
        EXPECT_EQ(std::vector<std::int32_t>(indices, indices + std::max(indexCount, 0)), expected)
            << "case " << i;
        EXPECT_EQ(view.GetTerrainTriangleCount(), indexCount) << "case " << i;
    }
}

TEST_F(PhysicsWorldTest, ALevelIsBuiltInTheLoadersOrderAndRuns)
{
    Terrain terrain(80, 0);
    ASSERT_TRUE(world.BuildCollisionMesh(CPObjectPtr(terrain.mesh)));
    // Init comes after the mesh is built, and the final height check shows the mesh survived it.
    ASSERT_TRUE(world.Init());
    CPGameObject& wall = Object(-1, {10, 10, 0});
    // The object's mass of -1, not the part's mass of 0, makes the wall kinematic.
    wall.Parts().GetPhysicData()->AddBoxPart({0, 0, 1}, {}, 4, 2, 1, 0);
    CPGameObject& crate = Object(3, {20, 20, 1});
    crate.Parts().GetPhysicData()->AddBoxPart({}, {}, 1, 1, 1, 3);
    for (CPGameObject* object : {&wall, &crate})
        ASSERT_TRUE(world.AddLevelObject(CPObjectPtr(object), 1, 1));
    ASSERT_TRUE(crate.Parts().GetPhysicData()->BuildBody());
    // BuildBody moves the rigid body to the object's (20, 20, 1).
    EXPECT_VEC3_NEAR(crate.Parts().GetPhysicData()->GetRigidBody()->GetPos(), 20, 20, 1, 0.0f);
    SetFrameTime(0.02f);
    for (int frame = 0; frame < 3; ++frame)
        world.Step();
    // The vertex nearest (79, 79) is the corner (80, 80), at height 0.
    EXPECT_FLOAT_EQ(world.GetNearestVertexHeight({79, 79, 3}), 0.0f);
}

TEST(PhysicsWorldLifetime, ObjectsOutlivingTheWorldNoLongerPointIntoItsSimulator)
{
    // Declared before the world's block, so the object and its data outlive the world.
    CPGameObject object("survivor");
    auto* data = new CPPhysicData(&object);
    object.Parts().SetPhysicData(CPObjectPtr(data));
    data->SetControllerFlag(true);
    data->AddBoxPart({}, {}, 1, 1, 1, 1);
    {
        CPPhysicsWorld world;
        ServiceOverride<GetPhysicsWorld, SetPhysicsWorld> installedWorld(&world);
        ASSERT_TRUE(world.Init());
        ASSERT_TRUE(world.AddLevelObject(CPObjectPtr(&object), 1, 1));
        ASSERT_TRUE(data->BuildBody());
    }
    // The world's destruction cleared the body, the controller and the part geometry.
    EXPECT_EQ(data->GetRigidBody(), nullptr);
    EXPECT_EQ(data->GetController(), nullptr);
    EXPECT_EQ(data->GetParts()[0].geometry, nullptr);
    // With the world gone, building and removal both fail instead of touching freed memory.
    EXPECT_FALSE(data->BuildBody());
    EXPECT_FALSE(data->RemoveFromWorld());
    // The object and its physics data go after the world, touching nothing of it.
}
