// The terrain's step: the query's answers, kept and made into triangles.

#include <cmath>
#include <cstring>
#include <vector>

#include "SteppingTestWorld.h"
#include "physics/PhysicsMath.h"

using namespace phtest;

// The query answers with the same list of triangles for another mesh (the
// level's ground replaced by one 2 m lower): what was found of the first
// mesh is not taken for the second's.
TEST(StepTerrain, AGroundReplacedUnderTheSameListIsTheOneBodiesRestOn)
{
    Ground high(20, 4);
    Ground low = high;
    for (Vector4& v : low.vertices)
        v.z -= 2.0f;
    SteppingWorld world(&high);
    PhRigidBody* box = world.Box(V(1, 1, 0.6f), 2, V(0.3f, -0.2f, 1));
    world.Run(2.0f);
    EXPECT_VEC3_NEAR(box->GetPos(), 0.3f, -0.2f, 0.3f, 0.01f);
    CurrentGround() = &low;
    // Moved well away, so its body asks again.
    box->SetPos(V(4.3f, 3.8f, 0.3f));
    box->Wake();
    world.Run(3.0f);
    EXPECT_VEC3_NEAR(box->GetPos(), 4.3f, 3.8f, -1.7f, 0.01f);
}

// A query's list may name a triangle more than once, name ones past the
// mesh or below 0, and name triangles without an area: each real triangle
// is collided once, in the order first named, so the body comes to rest
// exactly as on the clean list.
TEST(StepTerrain, AMessyListGivesTheSameRestAsTheCleanOne)
{
    Ground clean(20, 4);
    Ground messy = clean;
    const std::int32_t count = static_cast<std::int32_t>(clean.triangles.size());
    PhTerrainTriangle noCorner, flat;
    noCorner.vertex[0] = -1;
    noCorner.vertex[1] = 0;
    noCorner.vertex[2] = 1;
    flat.vertex[0] = flat.vertex[1] = 0;
    flat.vertex[2] = 1;
    messy.triangles.push_back(noCorner);
    messy.triangles.push_back(flat);
    messy.indices = {count, count + 1};
    for (std::int32_t t = 0; t < count; ++t)
        messy.indices.insert(messy.indices.end(), {t, -1, t, count + 7});
    auto rest = [](const Ground& ground) {
        SteppingWorld world(&ground);
        PhRigidBody* box = world.Box(V(1, 1, 0.6f), 2, V(0.3f, -0.2f, 1));
        box->SetAngularMomentum(V(0.05f, 0.03f, 0.0f));
        world.Run(2.0f);
        return box->transform;
    };
    const Matrix4 onClean = rest(clean), onMessy = rest(messy);
    EXPECT_EQ(std::memcmp(&onClean, &onMessy, sizeof onClean), 0);
    EXPECT_NEAR(onClean.m[3][2], 0.3f, 0.01f);
}

// A body is asked about again only once it leaves the box its last answer
// was for.
TEST(StepTerrain, ABodyAsksAgainOnlyOnceItLeavesTheBoxAskedAbout)
{
    Ground ground(20, 4);
    SteppingWorld world(&ground);
    PhRigidBody* box = world.Box(V(1, 1, 0.6f), 2, V(0.3f, -0.2f, 1));
    world.Run(0.2f);
    const int asked = TerrainQueries();
    EXPECT_GE(asked, 1);
    // Falling the last half metre and settling stays within the box.
    world.Run(2.0f);
    EXPECT_EQ(TerrainQueries(), asked);
    box->SetPos(V(6.3f, 5.8f, 0.3f));
    box->Wake();
    world.Run(0.1f);
    EXPECT_GT(TerrainQueries(), asked);
}
