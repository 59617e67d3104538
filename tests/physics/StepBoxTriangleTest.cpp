// A body's box against the terrain's triangles: over their edges and
// seams, across a cell's diagonal, landing on an edge.

#include <algorithm>
#include <cmath>
#include <vector>

#include "SteppingTestWorld.h"
#include "physics/PhysicsMath.h"

using namespace phtest;

// A box sent sliding over flat ground of many small triangles, on slippery
// ground, along the rows of triangles and across them: it glides on,
// slowing by its friction alone, and does not trip over the edges between
// the triangles.
TEST(StepBoxTriangle, ABoxSlidingOverFlatGroundGlidesOverTheEdgesOfItsTriangles)
{
    const Vector4 directions[] = {V(6, 0, 0), V(6, 1.3f, 0), V(4, 4, 0)};
    for (const Vector4& velocity : directions) {
        SCOPED_TRACE(velocity.y);
        Ground ground(40, 40);
        SteppingWorld world(&ground);
        ASSERT_TRUE(world.simulator->SetMaterial(0, 0.05f, 0.0f));
        PhRigidBody* box = world.Box(kUnitBox, 2, V(-10.3f, 0.37f, 0.5f));
        world.Run(0.3f);
        box->SetVelocity(velocity);
        float spin = 0.0f, highest = 0.0f;
        for (int frame = 0; frame < 120; ++frame) {
            world.simulator->Step(1.0f / 60.0f);
            spin = std::max(spin, std::sqrt(phmath::LengthSquared(box->angularVelocity)));
            highest = std::max(highest, box->GetPos().z);
        }
        EXPECT_LT(spin, 0.05f);
        EXPECT_LT(highest, 0.52f);
        // Two seconds at 0.05 * 9.8 m/s^2 take some 1 m/s off its speed
        // (up to 1.4 across the friction's two directions, which are
        // bounded one by one), not more.
        const float lost =
            std::sqrt(phmath::LengthSquared(velocity)) - std::sqrt(phmath::LengthSquared(box->velocity));
        EXPECT_GT(lost, 0.9f);
        EXPECT_LT(lost, 1.5f);
    }
}

namespace {

// Flat ground with a wall standing on it along +x at y = 1, made of
// vertical quads of 2 m; each quad turns `bendDegrees` further towards -y
// than the one before, as the outer wall of a bend does towards the road.
Ground GroundWithWall(float bendDegrees)
{
    Ground ground(40, 4);
    const float bend = bendDegrees * 3.14159265f / 180.0f;
    const std::int32_t first = static_cast<std::int32_t>(ground.vertices.size());
    float x = -12.0f, y = 1.0f, heading = 0.0f;
    for (int k = 0; k <= 14; ++k) {
        ground.vertices.push_back(V(x, y, 0.0f));
        ground.vertices.push_back(V(x, y, 1.2f));
        x += 2.0f * std::cos(heading);
        y -= 2.0f * std::sin(heading);
        if (x > 0.0f)
            heading += bend;
    }
    for (std::int32_t k = 0; k < 14; ++k) {
        const std::int32_t a = first + 2 * k, b = a + 1, c = a + 2, d = a + 3;
        PhTerrainTriangle lower, upper;
        lower.vertex[0] = a;
        lower.vertex[1] = c;
        lower.vertex[2] = d;
        upper.vertex[0] = a;
        upper.vertex[1] = d;
        upper.vertex[2] = b;
        ground.triangles.push_back(lower);
        ground.triangles.push_back(upper);
        ground.indices.push_back(static_cast<std::int32_t>(ground.triangles.size()) - 2);
        ground.indices.push_back(static_cast<std::int32_t>(ground.triangles.size()) - 1);
    }
    return ground;
}

} // namespace

// A car-sized box driven along a wall of many triangles, pressed into it
// and turned a little towards it, slides on past every seam between them,
// on a straight wall and where the wall bends in: the seams inside one
// surface are not edges to catch on.
TEST(StepBoxTriangle, ABoxPushedAlongAWallSlidesPastTheSeamsBetweenItsTriangles)
{
    for (const float bend : {0.0f, 2.0f}) {
        SCOPED_TRACE(bend);
        Ground ground = GroundWithWall(bend);
        SteppingWorld world(&ground);
        world.simulator->SetMaterial(0, 0.2f, 0.0f); // as the game sets its surfaces
        const float yaw = 0.15f;                     // radians towards the wall
        PhRigidBody* box = world.Box(V(4.4f, 1.9f, 0.64f), 1300, V(-8, 1.0f - 1.3f, 0.32f));
        box->SetRotation(Quaternion{0.0f, 0.0f, std::sin(yaw / 2), std::cos(yaw / 2)});
        const float startX = box->GetPos().x;
        for (int frame = 0; frame < 3 * 60; ++frame) {
            // Along the box's own heading: into the wall at its angle.
            box->SetForce(V(11000.0f * std::cos(yaw), 11000.0f * std::sin(yaw), 0), box->GetPos());
            world.simulator->Step(1.0f / 60.0f);
        }
        EXPECT_GT(box->GetPos().x - startX, 10.0f);
    }
}

// Dropped on an edge onto gently sloped ground, a box rocks onto one of its
// faces and sleeps there; tipped past its edge it still falls over: the
// spin a slow body at rest on the ground loses does not hold it up.
TEST(StepBoxTriangle, ABoxLandingOnItsEdgeRocksOntoAFaceAndSleepsSoon)
{
    struct Case {
        float tilt;    // degrees about x
        float seconds; // by when it sleeps
    };
    for (const Case& c : {Case{30.0f, 2.0f}, Case{-20.0f, 2.0f}, Case{60.0f, 2.0f}}) {
        SCOPED_TRACE(c.tilt);
        Ground ground(20, 4, 2.0f);
        SteppingWorld world(&ground);
        PhRigidBody* box = world.Box(kUnitBox, 2, V(0.3f, -0.2f, 1.2f));
        box->SetRotation(AboutX(c.tilt));
        world.Run(c.seconds);
        EXPECT_TRUE(box->IsAsleep());
        // On a face: one of its axes stands along the ground's normal.
        const float up = std::max({std::fabs(box->transform.m[0][2]), std::fabs(box->transform.m[1][2]),
                                   std::fabs(box->transform.m[2][2])});
        EXPECT_GT(up, std::cos(3.0f * 3.14159265f / 180.0f));
    }
}

// A box standing across the diagonal of a cell meets both of its triangles,
// each giving a face's worth of points; it rests on them level and in place
// and sleeps, turned on the diagonal or along it, on flat or sloped ground.
TEST(StepBoxTriangle, ABoxAcrossTwoTrianglesRestsLevelInPlaceAndSleeps)
{
    struct Case {
        float slope; // degrees about x
        float yaw;   // degrees about the upright
    };
    for (const Case& c : {Case{0.0f, 0.0f}, Case{0.0f, 45.0f}, Case{5.0f, 0.0f}, Case{5.0f, 30.0f}}) {
        SCOPED_TRACE(testing::Message() << c.slope << " " << c.yaw);
        Ground ground(20, 4, c.slope);
        SteppingWorld world(&ground);
        // The middle of the cell from (0, 0) to (5, 5) lies on its diagonal.
        const float angle = c.slope * 3.14159265f / 180.0f;
        const Vector4 start =
            V(2.5f, 2.5f * std::cos(angle), 2.5f * std::sin(angle) + 0.55f / std::cos(angle));
        PhRigidBody* box = world.Box(kUnitBox, 2, start);
        const float half = 0.5f * c.yaw * 3.14159265f / 180.0f;
        const Quaternion yaw{0.0f, 0.0f, std::sin(half), std::cos(half)};
        box->SetRotation(phmath::QuatMul(AboutX(c.slope), yaw));
        world.Run(2.0f);
        EXPECT_TRUE(box->IsAsleep());
        EXPECT_VEC3_NEAR(box->GetPos(), start.x, start.y, start.z - 0.05f / std::cos(angle), 0.03f);
        // Level with the ground: its upright axis along the ground's normal.
        EXPECT_NEAR(box->transform.m[2][1] * -std::sin(angle) + box->transform.m[2][2] * std::cos(angle),
                    1.0f, 1e-3f);
    }
}
