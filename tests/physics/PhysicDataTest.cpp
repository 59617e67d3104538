/*
 * Tests CPPhysicData, which holds a body description (kind, box sizes, mass and collision parts)
 * and, once given a rigid or kinematic body from a simulator, builds that body from the
 * description and its owner's placement. Masses pass through the mass divisor service as they are
 * stored. BuildBody needs both a body and an owning game object; it sets inertia, mass, position
 * and a unit orientation, and adds a single motion-imposing controller when asked. The data also
 * gives its bodies back when destroyed, forgets the bodies of a vanished simulator, and can be
 * removed from the installed physics world, which records an event.
 */
#include "physics/PhysicData.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "core/GameObject.h"
#include "core/Singletons.h"
#include "physics/MassDivisor.h"
#include "physics/PhysicsWorld.h"
#include "core/ServiceOverride.h"

using namespace phtest;

namespace {

// Restores the mass divisor a test changes.
using ScopedMassDivisor = ServiceOverride<GetMassDivisor, SetMassDivisor>;

// A game object at a place, owning a physics data whose rigid body comes
// from a small simulator.
struct BodyFixture {
    // Declared first so it is destroyed last, after the object and its physics data have let go of
    // the body.
    SimulatorPtr simulator = MakeSimulator();
    CPGameObject object{"crate"};
    // Allocated here and handed to the object in the constructor; the fixture never deletes it
    // itself.
    CPPhysicData* data = new CPPhysicData(&object);

    BodyFixture()
    {
        object.Parts().SetPhysicData(CPObjectPtr(data));
        object.SetPosition(Vector3{1, 2, 3});
        // A quaternion of length 2, so the test can check that BuildBody normalises it.
        object.SetRotation(Quaternion{0, 0, 0, 2});
        data->SetRigidBody(simulator->CreateRigidBody());
    }
    ~BodyFixture()
    {
        // The physics data goes with the object, before the simulator.
        object.Parts().SetPhysicData(CPObjectPtr());
    }
    // Valid only after the constructor's SetRigidBody; it dereferences without a null check.
    PhRigidBody& Body() { return *data->GetRigidBody(); }
};

} // namespace

TEST(PhysicData, AnswersItsTypeAndSize)
{
    // No owner is needed to read the defaults.
    CPPhysicData data(nullptr);
    EXPECT_EQ(data.GetTypeName(), "CPPhysicData");
    EXPECT_EQ(data.GetObjectSize(), sizeof(CPPhysicData));
    EXPECT_TRUE(data.GetActiveFlag());
    EXPECT_FALSE(data.GetCollisionFlag());
    EXPECT_EQ(data.GetTerrainTriangleCount(), 0);
}

TEST(PhysicData, StoresTheBodyAndItsPartsWithMassesThroughTheDivisor)
{
    // With a divisor of 2, the masses given as 10, 8 and 3 are stored as 5, 4 and 1.5.
    ScopedMassDivisor divisor(2);
    CPPhysicData data(nullptr);
    // SetBox sets the kind back to box, so the cylinder kind chosen first does not survive.
    data.SetBodyKind(kBodyCylinder);
    data.SetBox(1, 2, 3, 10);
    EXPECT_EQ(data.GetBodyKind(), kBodyBox);
    EXPECT_FLOAT_EQ(data.GetBoxSizes().y, 2.0f);
    EXPECT_FLOAT_EQ(data.GetBoxSizes().z, 3.0f);
    EXPECT_FLOAT_EQ(data.GetMass(), 5.0f);

    // The arguments are position, rotation, three sizes and then mass; a part has no geometry
    // until the world builds one.
    data.AddBoxPart({1, 2, 3}, {0, 0, 1, 0}, 4, 5, 6, 8);
    data.AddCylinderPart({7, 8, 9}, {0, 0, 0, 1}, 0.6f, 1.5f, 3);
    ASSERT_EQ(data.GetParts().size(), 2u);
    const CPCollisionPart& box = data.GetParts()[0];
    EXPECT_EQ(box.kind, kCollisionBox);
    EXPECT_EQ(box.geometry, nullptr);
    EXPECT_FLOAT_EQ(box.position.z, 3.0f);
    EXPECT_FLOAT_EQ(box.rotation.z, 1.0f);
    EXPECT_FLOAT_EQ(box.sizes[0], 4.0f);
    EXPECT_FLOAT_EQ(box.sizes[2], 6.0f);
    EXPECT_FLOAT_EQ(box.mass, 4.0f);
    const CPCollisionPart& cylinder = data.GetParts()[1];
    EXPECT_EQ(cylinder.kind, kCollisionCylinder);
    // In this layout the height 1.5 sits at index 1 and the diameter 0.6 at index 3.
    const float expected[4] = {5.0f, 1.5f, 5.0f, 0.6f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(cylinder.sizes[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(cylinder.mass, 1.5f);
}

TEST(PhysicData, BuildBodyGivesTheRigidBodyItsInertiaMassAndTheOwnersPlace)
{
    struct Case {
        const char* what;
        std::int32_t kind;
        float mass;
        Vector4 inertia; // the diagonal the body is expected to carry
    };
    // Box sizes (1, 3, 2): (2/3) m 3^2 on every axis. Cylinder of diameter 2
    // and height 1 (box size a): x and z m/12 + m/4, y m/2.
    const Case cases[] = {
        {"box", kBodyBox, 6.0f, V(36, 36, 36)},
        {"cylinder", kBodyCylinder, 6.0f, V(2, 3, 2)},
        {"no mass: no inertia", kBodyBox, 0.0f, V(0, 0, 0)},
        {"an unknown kind: no inertia", 7, 6.0f, V(0, 0, 0)},
    };
    // For mass 6, the box gives 2/3 × 6 × 9 = 36 on each axis; the cylinder gives 6/12 + 6/4 = 0.5
    // + 1.5 = 2 on x and z, and 6/2 = 3 on y.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh fixture per case, so no body state carries over from one case to the next.
        BodyFixture f;
        f.data->SetBox(1, 3, 2, k.mass);
        // The kind is set after SetBox because SetBox resets it to box.
        f.data->SetBodyKind(k.kind);
        f.data->SetCylinderDiameter(2.0f);
        // BuildBody clears this flag on success, as the next check shows.
        f.data->SetBuildFlag(true);
        ASSERT_TRUE(f.data->BuildBody());
        EXPECT_FALSE(f.data->GetBuildFlag());
        EXPECT_FLOAT_EQ(f.Body().mass, k.mass);
        EXPECT_FLOAT_EQ(f.Body().inertia[0].x, k.inertia.x);
        EXPECT_FLOAT_EQ(f.Body().inertia[1].y, k.inertia.y);
        EXPECT_FLOAT_EQ(f.Body().inertia[2].z, k.inertia.z);
        // The position comes from the owner's (1, 2, 3).
        EXPECT_VEC3_NEAR(f.Body().GetPos(), 1, 2, 3, 1e-6f);
        // The owner's (0, 0, 0, 2) is turned to its unit length.
        EXPECT_FLOAT_EQ(f.Body().orientation.w, 1.0f);
        // No controller flag was set, so none is made.
        EXPECT_EQ(f.data->GetController(), nullptr);
    }
}

TEST(PhysicData, BuildBodyTurnsARotationWithoutLengthIntoNoRotation)
{
    BodyFixture f;
    // An all-zero quaternion has no length to divide by, yet the body must still end up with a
    // finite identity transform.
    f.object.SetRotation(Quaternion{0, 0, 0, 0});
    f.data->SetBox(1, 1, 1, 1);
    ASSERT_TRUE(f.data->BuildBody());
    const Quaternion& q = f.Body().orientation;
    EXPECT_FLOAT_EQ(q.w, 1.0f);
    EXPECT_FALSE(std::isnan(f.Body().transform.m[0][0]));
    EXPECT_FLOAT_EQ(f.Body().transform.m[0][0], 1.0f);
}

TEST(PhysicData, BuildBodyAddsOneControllerWhenAskedAndCoversTheBodysGeometry)
{
    BodyFixture f;
    // A 2 by 4 by 6 geometry, so the bounding shape's third entry should be 3, half of 6.
    PhGeometry* geometry = f.Body().AddGeometry();
    geometry->SetBoxSize(2, 4, 6);
    f.data->SetControllerFlag(true);
    f.data->SetBox(1, 1, 1, 1);
    ASSERT_TRUE(f.data->BuildBody());
    // A second build must not add a second controller, which the count of 1 below checks.
    ASSERT_TRUE(f.data->BuildBody());
    PhController* controller = f.data->GetController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(f.Body().controllers.count, 1);
    // The controller's listener is the physics data itself, seen through its frame-listener base.
    EXPECT_EQ(controller->listener, static_cast<CPFrameListener*>(f.data));
    EXPECT_EQ(controller->period, 1);
    EXPECT_FLOAT_EQ(f.Body().boundingShape.shape[2], 3.0f);
}

TEST(PhysicData, BuildBodyWithoutABodyOrAnOwnerDoesNothing)
{
    ScopedLogFile log;
    CPPhysicData bodiless(nullptr);
    bodiless.SetBuildFlag(true);
    EXPECT_FALSE(bodiless.BuildBody());
    // A failed build leaves the flag set, so the build can be tried again later.
    EXPECT_TRUE(bodiless.GetBuildFlag());

    SimulatorPtr simulator = MakeSimulator();
    {
        CPPhysicData ownerless(nullptr);
        ownerless.SetRigidBody(simulator->CreateRigidBody());
        ownerless.SetBox(1, 1, 1, 4);
        EXPECT_FALSE(ownerless.BuildBody());
        // The box mass of 4 never reached the body, which keeps its mass of 1.
        EXPECT_FLOAT_EQ(ownerless.GetRigidBody()->mass, 1.0f);
    }
    EXPECT_NE(log.Read().find("no owner"), std::string::npos);
}

TEST(PhysicData, TheControllerImposesMomentumAndVelocityOnlyWhileAsked)
{
    BodyFixture f;
    f.data->SetControllerFlag(true);
    f.data->SetBox(1, 1, 1, 2);
    ASSERT_TRUE(f.data->BuildBody());
    f.data->SetImposedAngularMomentum(V(0, 0, 4));
    f.data->SetImposedVelocity(V(3, 0, 0));
    f.Body().SetVelocity(V(0, 1, 0));

    // With the values set but the impose flag clear, a step leaves velocity and angular momentum
    // exactly as they were; a tolerance of 0 demands exact values.
    f.simulator->Step(0.01f);
    // The flag is clear: the body keeps its motion.
    EXPECT_VEC3_NEAR(f.Body().velocity, 0, 1, 0, 0.0f);
    EXPECT_VEC3_NEAR(f.Body().angularMomentum, 0, 0, 0, 0.0f);

    f.data->SetImposeFlag(true);
    // Once the flag is set, the next step replaces the velocity (0, 1, 0) with (3, 0, 0) and the
    // angular momentum with (0, 0, 4), exactly.
    f.simulator->Step(0.01f);
    EXPECT_VEC3_NEAR(f.Body().velocity, 3, 0, 0, 0.0f);
    EXPECT_VEC3_NEAR(f.Body().angularMomentum, 0, 0, 4, 0.0f);
}

TEST(PhysicData, DestroyingItGivesItsBodiesBackSoTheyNoLongerCallIt)
{
    SimulatorPtr simulator = MakeSimulator();
    // Free counts taken before, to show that destroying the data returns its body and controller
    // to the pools.
    const int freeBodies = simulator->GetRigidBodyPool().GetFreeCount();
    const int freeControllers = simulator->GetControllerPool().GetFreeCount();
    {
        CPGameObject object("car");
        auto* data = new CPPhysicData(&object);
        object.Parts().SetPhysicData(CPObjectPtr(data));
        data->SetRigidBody(simulator->CreateRigidBody());
        data->SetControllerFlag(true);
        data->SetImposeFlag(true);
        ASSERT_TRUE(data->BuildBody());
        // A second data on the same object holds a kinematic body and is deleted directly;
        // afterwards no active kinematic body may remain.
        auto* still = new CPPhysicData(&object);
        still->SetKinematicBody(simulator->CreateKinematicBody());
        delete still;
    }
    EXPECT_EQ(simulator->GetRigidBodyPool().GetFreeCount(), freeBodies);
    EXPECT_EQ(simulator->GetControllerPool().GetFreeCount(), freeControllers);
    EXPECT_EQ(simulator->GetBodyLists().kinematicActive.count, 0);
    simulator->Step(0.01f); // no controller is left to call the dead data
}

TEST(PhysicData, ForgettingASimulatorLeavesOtherSimulatorsBodiesAlone)
{
    SimulatorPtr first = MakeSimulator();
    SimulatorPtr second = MakeSimulator();
    CPPhysicData a(nullptr), b(nullptr);
    a.SetRigidBody(first->CreateRigidBody());
    a.GetParts().push_back(CPCollisionPart{});
    a.GetParts()[0].geometry = a.GetRigidBody()->AddGeometry();
    b.SetKinematicBody(second->CreateKinematicBody());

    // Only the first simulator's bodies are dropped: a's body and its part's geometry pointer
    // become null, while b's kinematic body from the second simulator stays.
    CPPhysicData::ForgetBodiesOf(first.get());
    EXPECT_EQ(a.GetRigidBody(), nullptr);
    EXPECT_EQ(a.GetParts()[0].geometry, nullptr);
    EXPECT_NE(b.GetKinematicBody(), nullptr);
    first.reset(); // a no longer points into it
}

TEST(PhysicData, ACopiedDescriptionHasNoGeometriesOfItsOwn)
{
    CPPhysicData source(nullptr);
    source.SetBox(1, 2, 3, 4);
    source.SetBodyKind(kBodyCylinder);
    source.SetCylinderDiameter(0.5f);
    source.SetParticleFlag(true);
    source.AddBoxPart({1, 1, 1}, {}, 1, 1, 1, 1);
    PhGeometry stand;
    // stand lives on this stack frame, so the copy must not pick up this pointer.
    source.GetParts()[0].geometry = &stand;

    CPPhysicData copy(nullptr);
    // The kind, diameter, mass, particle flag and parts are copied, but each copied part's
    // geometry is null.
    copy.CopyDescriptionFrom(source);
    EXPECT_EQ(copy.GetBodyKind(), kBodyCylinder);
    EXPECT_FLOAT_EQ(copy.GetCylinderDiameter(), 0.5f);
    EXPECT_FLOAT_EQ(copy.GetMass(), 4.0f);
    EXPECT_TRUE(copy.GetParticleFlag());
    ASSERT_EQ(copy.GetParts().size(), 1u);
    EXPECT_EQ(copy.GetParts()[0].geometry, nullptr);
    EXPECT_FLOAT_EQ(copy.GetParts()[0].position.x, 1.0f);
}

TEST(PhysicData, RemoveFromWorldNeedsABodyAndAWorld)
{
    ScopedLogFile log;
    // No world is installed for the first two calls.
    ServiceOverride<GetPhysicsWorld, SetPhysicsWorld> noWorld(nullptr);
    CPPhysicData bodiless(nullptr);
    EXPECT_FALSE(bodiless.RemoveFromWorld());

    SimulatorPtr simulator = MakeSimulator();
    CPPhysicData data(nullptr);
    PhRigidBody* body = simulator->CreateRigidBody();
    data.SetRigidBody(body);
    // A body alone is not enough; the missing world is logged.
    EXPECT_FALSE(data.RemoveFromWorld());
    EXPECT_NE(log.Read().find("there is no physics world"), std::string::npos);

    {
        CPPhysicsWorld world;
        // Installs world until the end of this block, after which the previous service value
        // returns.
        ServiceOverride<GetPhysicsWorld, SetPhysicsWorld> installedWorld(&world);
        // On success the data drops the body, the body is deactivated, and the world records one
        // event naming it.
        EXPECT_TRUE(data.RemoveFromWorld());
        EXPECT_EQ(data.GetRigidBody(), nullptr);
        EXPECT_FALSE(body->IsActive());
        ASSERT_EQ(world.GetEvents().size(), 1u);
        EXPECT_EQ(world.GetEvents()[0].rigidBody, body);
    }
}
