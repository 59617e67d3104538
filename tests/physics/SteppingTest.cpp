/*
 * Tests of the simulator's step as seen from outside. Each test builds bodies in a SteppingWorld
 * over a Ground, or over none, drives them with Run or with Step and a frame time, and then checks
 * positions, velocities, sleep, the contacts passed to the collision callback and the calls frame
 * listeners get. Step cuts each frame into fixed steps and carries the remainder, which several
 * tests read back through GetFixedStep and GetCarriedTime. Callbacks that capture nothing record
 * into static variables, and each is reset before the run it checks. The last tests compare whole
 * snapshots of the moving state bit for bit.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "SteppingTestWorld.h"
#include "physics/Controller.h"
#include "physics/FrameListener.h"
#include "physics/PhysicsMath.h"

using namespace phtest;

TEST(Stepping, ABoxDroppedOnTheGroundRestsAtItsHalfHeightAndSleeps)
{
    Ground ground(20, 4);
    SteppingWorld world(&ground);
    // The 0.6 m tall box starts 2 m up and is expected to settle with its centre at z = 0.3, half
    // its height, after the step has asked the terrain at least once.
    PhRigidBody* box = world.Box(V(1, 1, 0.6f), 2, V(0.3f, -0.2f, 2));
    world.Run(3.0f);
    EXPECT_VEC3_NEAR(box->GetPos(), 0.3f, -0.2f, 0.3f, 0.01f);
    EXPECT_TRUE(box->IsAsleep());
    EXPECT_GT(TerrainQueries(), 0);
    // Asleep it stays put and its rows stay a rotation.
    const Vector4 rested = box->GetPos();
    world.Run(1.0f);
    EXPECT_VEC3_NEAR(box->GetPos(), rested.x, rested.y, rested.z, 1e-6f);
    // An m[2][2] near 1 means the body's own z still points along world z, so the box has not
    // tipped while it slept.
    EXPECT_NEAR(box->transform.m[2][2], 1.0f, 1e-3f);
}

TEST(Stepping, CylindersAndSpheresRestOnTheGroundAndCarryABox)
{
    Ground ground(20, 2);
    SteppingWorld world(&ground);
    // The body starts as a box and its head geometry is then reshaped by the callback. Inertia and
    // bounding info are set after that reshaping, and the rotation is applied last.
    auto shaped = [&](const Vector4& at, const Quaternion& turn, auto shape) {
        PhRigidBody* body = world.Box(kUnitBox, 1, at);
        shape(*body->geometries.head);
        body->SetInertiaTensor(V(0.1f, 0.1f, 0.1f));
        body->UpdateBoundingInfo();
        body->SetRotation(turn);
        return body;
    };
    // Its axis is its own y: lying on its side as it is, upright turned
    // a right angle about x.
    PhRigidBody* lying = shaped(V(-3, 0, 1), Quaternion{}, [](PhGeometry& g) { g.SetCylinder(0.8f, 1.0f); });
    PhRigidBody* upright =
        shaped(V(3, 0, 0.6f), AboutX(90), [](PhGeometry& g) { g.SetCylinder(0.8f, 1.0f); });
    PhRigidBody* sphere = shaped(V(0, 4, 1), Quaternion{}, [](PhGeometry& g) {
        g.kind = kPhGeometrySphere;
        g.shape[0] = 0.3f;
    });
    PhRigidBody* load = world.Box(V(0.6f, 0.6f, 0.4f), 0.5f, V(3, 0, 1.5f));
    world.Run(3.0f);
    // Each expected height is the centre's distance from the ground: 0.4 on its side, 0.5 on an
    // end and 0.3 for the sphere. The load's 1.2 is the upright cylinder's top at 1.0 plus half
    // its own 0.4 height, and an x still at 3 shows it stayed on top.
    EXPECT_NEAR(lying->GetPos().z, 0.4f, 0.01f);
    EXPECT_NEAR(upright->GetPos().z, 0.5f, 0.01f);
    EXPECT_NEAR(sphere->GetPos().z, 0.3f, 0.01f);
    EXPECT_NEAR(load->GetPos().z, 1.2f, 0.01f);
    EXPECT_NEAR(load->GetPos().x, 3.0f, 0.01f);
}

TEST(Stepping, OnASlopeABoxHoldsWithHighFrictionAndSlidesWithLow)
{
    struct Case {
        float friction;
        bool slides;
    } cases[] = {{0.9f, false}, {0.1f, true}};
    const float slope = 20.0f;
    const float a = slope * 3.14159265f / 180.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.friction);
        Ground ground(40, 4, slope);
        SteppingWorld world(&ground);
        // Material 0 takes the case's friction and no restitution, so the outcome turns on
        // friction alone.
        world.simulator->SetMaterial(0, c.friction, 0.0f);
        // Resting on the slope, just clear of it.
        const float lift = 0.51f;
        // The offset is 0.51 along the slope's normal (0, -sin a, cos a). At 20 degrees that is y
        // = -0.174 and z = 0.479, which leaves the half-metre-deep box 1 cm clear of the surface.
        PhRigidBody* box = world.Box(kUnitBox, 1, V(0, -std::sin(a) * lift, std::cos(a) * lift));
        box->SetRotation(AboutX(slope));
        const Vector4 start = box->GetPos();
        world.Run(3.0f);
        const Vector4 moved = phmath::Sub(box->GetPos(), start);
        // The uphill direction along the slope is (0, cos a, sin a), so the negated projection of
        // the displacement on it is the distance slid downhill.
        const float downhill = -(moved.y * std::cos(a) + moved.z * std::sin(a));
        if (c.slides) {
            // Free sliding would cover 0.5 g (sin a - mu cos a) t^2, about 10 m.
            EXPECT_GT(downhill, 5.0f);
        } else {
            EXPECT_LT(std::fabs(downhill), 0.05f);
            EXPECT_TRUE(box->IsAsleep());
        }
    }
}

// At 300 m/s one 10 ms step covers 3 m, fifteen times the wall's 0.2 m thickness. The box stays in
// front only if the step catches the crossing between two poses and not only at them.
TEST(Stepping, AFastBodyNeverEndsUpBehindAThinWall)
{
    struct Case {
        const char* what;
        Vector4 size;
        float speed;
    } cases[] = {{"box at 100 m/s", V(0.5f, 0.5f, 0.5f), 100.0f},
                 {"flat plate at 100 m/s", V(0.1f, 1.0f, 1.0f), 100.0f},
                 {"box at 300 m/s", V(0.5f, 0.5f, 0.5f), 300.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SteppingWorld world(nullptr, false);
        world.Wall(V(0.2f, 4, 4), V(10, 0, 0));
        PhRigidBody* body = world.Box(c.size, 1, V(0, 0.3f, 0.2f));
        body->SetVelocity(V(c.speed, 0, 0));
        float furthest = -1e9f;
        for (int frame = 0; frame < 60; ++frame) {
            world.simulator->Step(1.0f / 60.0f);
            // The front face is tracked, at the centre plus half the box's x size, and its
            // furthest reach over all frames counts, not just where it ends.
            furthest = std::max(furthest, body->GetPos().x + 0.5f * c.size.x);
        }
        // The wall's near face is at 9.9.
        EXPECT_LT(furthest, 9.9f + 0.05f);
        // A velocity still near the start speed would mean the body passed through or is still
        // heading on.
        EXPECT_LT(body->velocity.x, 1.0f);
    }
}

TEST(Stepping, AFastBodyNeverFallsThroughTheGround)
{
    for (float speed : {50.0f, 150.0f}) {
        SCOPED_TRACE(speed);
        Ground ground(40, 8);
        SteppingWorld world(&ground);
        world.simulator->SetMaterial(0, 0.5f, 0.0f); // lands without bouncing
        PhRigidBody* box = world.Box(V(0.4f, 0.4f, 0.2f), 1, V(1.3f, 0.7f, 20));
        box->SetVelocity(V(0, 0, -speed));
        float lowest = 1e9f;
        for (int frame = 0; frame < 120; ++frame) {
            world.simulator->Step(1.0f / 60.0f);
            lowest = std::min(lowest, box->GetPos().z);
        }
        // The box is 0.2 m tall, so its centre rests at 0.1. The bound lets it sink 3 cm at most,
        // even at 150 m/s, where a 10 ms step falls 1.5 m.
        EXPECT_GT(lowest, 0.1f - 0.03f);
        EXPECT_NEAR(box->GetPos().z, 0.1f, 0.01f);
    }
}

TEST(Stepping, EqualBoxesMeetingHeadOnKeepTheirMomentum)
{
    SteppingWorld world(nullptr, false);
    PhRigidBody* a = world.Box(kUnitBox, 3, V(-2, 0, 0));
    // The second box is offset 0.1 in y and 0.05 in z, so the hit is off-centre. The y momenta
    // must still sum to zero.
    PhRigidBody* b = world.Box(kUnitBox, 3, V(2, 0.1f, 0.05f));
    a->SetVelocity(V(6, 0, 0));
    b->SetVelocity(V(-2, 0, 0));
    // 3 kg at 6 m/s plus 3 kg at -2 m/s gives 12 kg m/s along x, which must survive to within 1%.
    const float before = 3 * 6.0f + 3 * -2.0f;
    world.Run(2.0f);
    const float after = a->mass * a->velocity.x + b->mass * b->velocity.x;
    EXPECT_NEAR(after, before, 0.01f * std::fabs(before));
    EXPECT_NEAR(a->mass * a->velocity.y + b->mass * b->velocity.y, 0.0f, 0.01f * std::fabs(before));
    // They met and parted: no longer approaching.
    EXPECT_LE(a->velocity.x, b->velocity.x + 1e-3f);
    EXPECT_LT(a->GetPos().x, b->GetPos().x);
}

TEST(Stepping, ABouncingBodyNeverGainsEnergy)
{
    for (float restitution : {0.0f, 0.6f}) {
        SCOPED_TRACE(restitution);
        Ground ground(20, 2);
        SteppingWorld world(&ground);
        world.simulator->SetMaterial(0, 0.5f, restitution);
        PhRigidBody* box = world.Box(V(1, 0.8f, 0.6f), 2, V(0, 0, 3));
        // Tumbling as it falls, so corners land first.
        box->SetRotation(Quaternion{0.2f, 0.1f, 0.0f, 0.97f});
        box->SetAngularMomentum(V(0.3f, -0.2f, 0.1f));
        const double start = Energy(*box);
        // The highest energy is taken over all 3600 frames, a simulated minute, so a gain at any
        // single bounce shows.
        double highest = start;
        for (int frame = 0; frame < 60 * 60; ++frame) {
            world.simulator->Step(1.0f / 60.0f);
            highest = std::max(highest, Energy(*box));
        }
        // Penetration recovery may lift a body by the few millimetres it sank.
        EXPECT_LT(highest, start + 2 * 9.8 * 0.005);
        EXPECT_TRUE(box->IsAsleep());
    }
}

TEST(Stepping, TheCollisionCallbackSeesKindsPointsAndNormalsOncePerPairAndStep)
{
    static std::vector<PhContact> seen;
    seen.clear();
    Ground ground(20, 2);
    SteppingWorld world(&ground);
    // Entries (0, -1) and (0, 0) get response 3, which the next test's cases show to mean both
    // colliding and reported.
    world.simulator->GetResponseTable().Set(0, -1, 3);
    world.simulator->GetResponseTable().Set(0, 0, 3);
    world.simulator->SetMaterial(0, 0.0f, 0.0f); // slides to the wall at full speed
    // The callback copies each contact, since the pointer it receives is only used within the
    // call.
    world.simulator->SetCollisionCallback([](PhContact* contact) { seen.push_back(*contact); });
    PhRigidBody* box = world.Box(kUnitBox, 1, V(0, 0, 0.52f));
    PhRigidBody* other = world.Box(kUnitBox, 1, V(3, 0, 0.52f));
    PhKinematicBody* wall = world.Wall(V(0.5f, 4, 4), V(5, 0, 2));
    other->SetVelocity(V(4, 0, 0));
    world.Run(0.2f, 0.01f);
    world.Run(0.3f, 0.01f);

    bool ground0 = false, wallHit = false;
    for (const PhContact& c : seen) {

        // Every contact reported here has kindA 1, and kindB 0 both for the ground and for the
        // wall.
        ASSERT_EQ(c.kindA, 1);
        if (c.bodyB == nullptr) {
            EXPECT_EQ(c.kindB, 0);
            EXPECT_VEC3_NEAR(c.normal, 0, 0, 1, 1e-3f);
            EXPECT_NEAR(c.pointOnB.z, 0.0f, 1e-3f);
            ground0 = ground0 || c.bodyA == box;
        } else if (c.bodyB == wall) {
            EXPECT_EQ(c.bodyA, other);
            EXPECT_EQ(c.kindB, 0);
            // Pushing the box back from the wall.
            EXPECT_VEC3_NEAR(c.normal, -1, 0, 0, 1e-3f);
            // The wall is 0.5 m thick and centred at x = 5, so its near face is at 4.75.
            EXPECT_NEAR(c.pointOnB.x, 4.75f, 0.02f);
            // The sliding box starts at x = 3 with 4 m/s and no friction, so it reaches the wall
            // near full speed within the 0.5 s run.
            wallHit = wallHit || c.relativeVelocity.x > 3.0f;
        }
    }
    EXPECT_TRUE(ground0);
    EXPECT_TRUE(wallHit);

    // Once per touching pair in a step: the resting box on the ground gives
    // one contact a step, whatever its four corners.
    seen.clear();
    // The box is asleep by now and is woken so that this one step reports its contact.
    box->Wake();
    world.simulator->Step(0.01f);
    int boxOnGround = 0;
    for (const PhContact& c : seen)
        boxOnGround += c.bodyA == box && c.bodyB == nullptr;
    EXPECT_EQ(boxOnGround, 1);
}

TEST(Stepping, ResponsesDecideWhetherPairsCollideAndWhetherTheyAreReported)
{
    struct Case {
        std::int32_t response;
        bool collides;
        bool reported;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.response);
        // The counter is static because the callback captures nothing, and it is reset for each
        // case.
        static int reports;
        reports = 0;
        SteppingWorld world(nullptr, false);
        world.simulator->GetResponseTable().Set(0, 0, c.response);
        world.simulator->SetCollisionCallback([](PhContact*) { ++reports; });
        world.Wall(V(0.5f, 4, 4), V(3, 0, 0));
        PhRigidBody* body = world.Box(kUnitBox, 1, V(0, 0, 0));
        body->SetVelocity(V(5, 0, 0));
        world.Run(1.0f);
        // The box starts at x = 0 at 5 m/s and would pass x = 3 within the second unless the pair
        // collides with the wall there.
        EXPECT_EQ(body->GetPos().x < 3.0f, c.collides);
        EXPECT_EQ(reports > 0, c.reported);
    }
}

TEST(Stepping, FramesAreCutIntoFixedStepsWithTheRemainderCarried)
{
    struct Counter : CPFrameListener {
        int calls = 0;
        float lastStep = 0.0f;
        void OnFrame(PhController*, float stepTime) override
        {
            ++calls;
            lastStep = stepTime;
        }
    };
    SteppingWorld world(nullptr, false);
    PhRigidBody* body = world.simulator->CreateRigidBody();
    Counter everyStep, everyThird;
    body->AddController(&everyStep, 0);
    // The second argument sets how often the listener runs: with 0 on every step and with 3 on
    // every third, so 100 steps give 33 calls.
    body->AddController(&everyThird, 3);
    // 60 frames of 1/60 s: 100 steps of 10 ms.
    world.Run(1.0f);
    EXPECT_EQ(everyStep.calls, 100);
    EXPECT_EQ(everyThird.calls, 33);
    EXPECT_FLOAT_EQ(everyStep.lastStep, PhSimulator::GetFixedStep());
    EXPECT_LT(world.simulator->GetCarriedTime(), PhSimulator::GetFixedStep());
    // A frame shorter than a step waits for the next; a very long one is
    // cut short rather than owed.
    everyStep.calls = 0;
    world.simulator->Step(0.004f);
    EXPECT_EQ(everyStep.calls, 0);
    // Five seconds would be 500 steps, but only 10 are taken and no remainder is kept.
    world.simulator->Step(5.0f);
    EXPECT_EQ(everyStep.calls, 10);
    EXPECT_FLOAT_EQ(world.simulator->GetCarriedTime(), 0.0f);
}

TEST(Stepping, ListenersKnowTheLastStepOfEachFrame)
{
    // What only the frame's end shows may wait for the frame's last step:
    // each frame marks exactly its last step, whether the frame takes none,
    // one, a few, or is cut short at the most steps a frame takes.
    struct Marks : CPFrameListener {
        std::vector<int> lasts;
        void OnFrame(PhController* controller, float) override { lasts.push_back(controller->lastOfFrame); }
    };
    SteppingWorld world(nullptr, false);
    PhRigidBody* body = world.simulator->CreateRigidBody();
    Marks marks;
    body->AddController(&marks, 0);
    const float frames[] = {0.004f, 0.0167f, 0.0167f, 0.0167f, 0.031f, 0.009f, 0.001f, 0.05f, 5.0f, 0.0101f};
    int steps = 0;
    for (const float frameTime : frames) {
        SCOPED_TRACE("frame of " + std::to_string(frameTime) + " s");
        marks.lasts.clear();
        // The remainder carried from the frame before is read first, so the expected count covers
        // it together with this frame.
        const float carried = world.simulator->GetCarriedTime();
        world.simulator->Step(frameTime);
        const int taken = static_cast<int>(marks.lasts.size());
        steps += taken;
        // The steps the carried time and the frame come to, at most ten.
        const float owed = (carried + frameTime) / PhSimulator::GetFixedStep();
        // The 1e-3 nudge and the tolerance of one step absorb rounding in the carried time; 10 is
        // the most steps a frame takes.
        EXPECT_NEAR(static_cast<float>(taken), std::min(std::floor(owed + 1e-3f), 10.0f), 1.0f);
        for (int i = 0; i < taken; ++i)
            EXPECT_EQ(marks.lasts[static_cast<std::size_t>(i)], i + 1 == taken ? 1 : 0) << "step " << i;
    }
    // The 5 s frame alone adds 10 steps, so fewer than 16 means the other frames took almost none.
    EXPECT_GT(steps, 15);
}

TEST(Stepping, ForcesTorquesAndImpulsesMoveBodiesAndWakeSleepers)
{
    SteppingWorld world(nullptr, false);
    PhRigidBody* body = world.Box(kUnitBox, 2, V(0, 0, 0));
    // A force of 4 N on 2 kg for one 0.1 s frame: 0.2 m/s.
    body->SetForce(V(4, 0, 0), body->GetPos());
    world.simulator->Step(0.1f);
    EXPECT_VEC3_NEAR(body->velocity, 0.2f, 0, 0, 1e-4f);
    // The force acted for its frame only.
    world.simulator->Step(0.1f);
    EXPECT_VEC3_NEAR(body->velocity, 0.2f, 0, 0, 1e-4f);
    body->ApplyImpulse(V(-0.4f, 0, 0), body->GetPos());
    // The -0.4 impulse on 2 kg takes off exactly the 0.2 m/s, and 1 N m over the 0.1 s frame gives
    // angular momentum 0.1.
    body->SetTorque(V(0, 0, 1));
    world.simulator->Step(0.1f);
    EXPECT_VEC3_NEAR(body->velocity, 0, 0, 0, 1e-4f);
    EXPECT_NEAR(body->angularMomentum.z, 0.1f, 1e-4f);
    EXPECT_GT(body->angularVelocity.z, 0.0f);

    // Still, it falls asleep; a push wakes it.
    body->SetAngularMomentum(V(0, 0, 0));
    world.Run(1.0f);
    ASSERT_TRUE(body->IsAsleep());
    body->ApplyImpulse(V(0, 2, 0), body->GetPos());
    world.simulator->Step(0.1f);
    EXPECT_FALSE(body->IsAsleep());
    // Two units of impulse on 2 kg give 1 m/s, or 0.1 m in the 0.1 s frame, well past 0.05.
    EXPECT_GT(body->GetPos().y, 0.05f);
}

TEST(Stepping, BoxesRestingOnEachOtherAllFallAsleep)
{
    Ground ground(20, 2);
    SteppingWorld world(&ground);
    PhRigidBody* bottom = world.Box(kUnitBox, 1, V(0, 0, 0.5f));
    // The 0.8 m box falls 0.05 m onto the lower box's top face at 1.0, ending with its centre at
    // 1.4. The third box stands 1 cm beside the bottom one.
    PhRigidBody* top = world.Box(V(0.8f, 0.8f, 0.8f), 1, V(0.1f, 0, 1.45f));
    PhRigidBody* beside = world.Box(kUnitBox, 1, V(1.01f, 0, 0.5f));
    world.Run(3.0f);
    // A neighbour that only rests does not keep waking the others.
    for (PhRigidBody* box : {bottom, top, beside})
        EXPECT_TRUE(box->IsAsleep()) << box->bodyIndex;
    EXPECT_NEAR(top->GetPos().z, 1.4f, 0.01f);
}

TEST(Stepping, AGravityThatIsNoNumberMovesNothing)
{
    // Gravity has a NaN in its y.
    const Vector4 broken{0.0f, std::nanf(""), -9.8f, 0.0f};
    SimulatorPtr simulator = MakeSimulator(PhSizeInfo(), &broken);
    PhRigidBody* body = simulator->CreateRigidBody();
    body->SetPos(V(1, 2, 3));
    simulator->Step(0.5f);
    // With a tolerance of 0 the position must come back exactly, so no NaN may reach it.
    EXPECT_VEC3_NEAR(body->GetPos(), 1, 2, 3, 0.0f);
    EXPECT_VEC3_NEAR(body->velocity, 0, 0, 0, 0.0f);
}

TEST(Stepping, ASleepingBoxWakesWhenAnotherRunsIntoIt)
{
    Ground ground(20, 2);
    SteppingWorld world(&ground);
    PhRigidBody* resting = world.Box(kUnitBox, 1, V(0, 0, 0.5f));
    world.Run(2.0f);
    ASSERT_TRUE(resting->IsAsleep());
    // The runner starts 2 m from the sleeper's side at 6 m/s and reaches it well within the
    // second.
    PhRigidBody* runner = world.Box(kUnitBox, 1, V(-3, 0, 0.5f));
    runner->SetVelocity(V(6, 0, 0));
    world.Run(1.0f);
    EXPECT_GT(resting->GetPos().x, 0.3f);
}

namespace {

// Snapshot of everything that moves.
std::vector<float> StateOf(const PhSimulator& simulator)
{
    std::vector<float> state;
    // Only the active list is walked, so sleeping bodies are left out. Each body adds 16 transform
    // floats and 6 of velocity and angular momentum, in list order.
    for (const PhRigidBody* b = simulator.GetBodyLists().rigidActive.head; b; b = b->next) {
        for (const auto& row : b->transform.m)
            state.insert(state.end(), row, row + 4);
        for (const Vector4* v : {&b->velocity, &b->angularMomentum})
            state.insert(state.end(), {v->x, v->y, v->z});
    }
    return state;
}

std::vector<float> PileRun()
{
    Ground ground(30, 6, 3.0f);
    SteppingWorld world(&ground);
    for (int i = 0; i < 12; ++i) {
        PhRigidBody* box =
            world.Box(V(1, 0.7f, 0.5f), 1 + 0.1f * i, V(0.3f * (i % 3), 0.2f * (i % 4), 1 + 0.8f * i));
        box->SetRotation(Quaternion{0.05f * i, 0.0f, 0.02f, 1.0f});
    }
    // The three frame lengths cycle, so the carried remainder and the number of steps per frame
    // keep changing.
    const float frames[] = {1 / 60.0f, 1 / 45.0f, 1 / 75.0f};
    for (int i = 0; i < 240; ++i)
        world.simulator->Step(frames[i % 3]);
    return StateOf(*world.simulator);
}

} // namespace

TEST(Stepping, TwoRunsFromTheSameStateEndBitIdentical)
{
    const std::vector<float> first = PileRun();
    // Something in between that takes and gives back memory, so addresses
    // differ between the runs.
    std::vector<std::vector<char>> noise(100, std::vector<char>(1000));
    const std::vector<float> second = PileRun();
    ASSERT_EQ(first.size(), second.size());
    // Bytes are compared, not values within a tolerance, so any difference in the order of float
    // operations between runs shows.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

// A body released between two frames (its level deleted, a shot gone)
// leaves nothing behind in the step: the bodies still in play fall on, and
// a body made in the freed slot moves as its own.
TEST(Stepping, ABodyReleasedBetweenFramesLeavesTheOthersStepping)
{
    SteppingWorld world;
    PhRigidBody* kept = world.Box(kUnitBox, 1, V(0, 0, 10));
    PhRigidBody* released = world.Box(kUnitBox, 1, V(5, 0, 10));
    world.Run(0.25f);
    // ReleaseBody reports success for a body the simulator holds.
    ASSERT_TRUE(world.simulator->ReleaseBody(released));
    const float height = kept->GetPos().z;
    world.Run(0.25f);
    // The kept box must have gone on falling after the release, below its height at that moment.
    EXPECT_LT(kept->GetPos().z, height);
    PhRigidBody* again = world.Box(kUnitBox, 1, V(-5, 0, 10));
    world.Run(0.25f);
    EXPECT_LT(again->GetPos().z, 10.0f);
    EXPECT_LT(kept->GetPos().z, height);
}

TEST(Stepping, ABoxAtRestSleepsWithinAFewStepsABodyWithAControllerAfterAllTheQuietSteps)
{
    struct Idle : CPFrameListener {
        void OnFrame(PhController*, float) override {}
    };
    // Steps of 10 ms until the body sleeps, at most a second's worth.
    auto stepsToSleep = [](SteppingWorld& world, const PhRigidBody& body) {
        int steps = 0;
        // The loop stops at 100 steps, so a body that never sleeps gives 100 and does not hang the
        // test.
        while (!body.IsAsleep() && steps < 100) {
            world.simulator->Step(PhSimulator::GetFixedStep());
            ++steps;
        }
        return steps;
    };
    Ground ground(20, 4);
    {
        SteppingWorld world(&ground);
        // The unit box starts resting on the ground at z = 0.5, so only the sleep logic decides
        // when it stops.
        PhRigidBody* box = world.Box(kUnitBox, 2, V(0.3f, -0.2f, 0.5f));
        const int steps = stepsToSleep(world, *box);
        EXPECT_GE(steps, 5);
        EXPECT_LE(steps, 8);
        EXPECT_VEC3_NEAR(box->GetPos(), 0.3f, -0.2f, 0.5f, 0.005f);
    }
    {
        SteppingWorld world(&ground);
        PhRigidBody* box = world.Box(kUnitBox, 2, V(0.3f, -0.2f, 0.5f));
        Idle idle;
        box->AddController(&idle, 0);
        // The idle listener does nothing, yet its body must still take at least 20 quiet steps
        // before sleeping.
        EXPECT_GE(stepsToSleep(world, *box), 20);
    }
}
