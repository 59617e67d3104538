// The segment-triangle test the sensors cast: the single one's verdicts,
// and the four-lane one (the lanes this machine builds with) holding to
// them bit for bit.

#include "RayTriangleChecks.h"

TEST(RayTriangle, OneSegmentMeetsInsideOnEdgesAndCornersAndNowhereElse)
{
    const float flat[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const float down[3] = {0, 0, -1}, up[3] = {0, 0, 1};
    struct Row {
        const float* d;
        float s[3];
        float nearest;
        bool meets;
        float t;
    };
    const Row rows[] = {
        {down, {0.25f, 0.25f, 1}, 2, true, 1},
        {down, {0.5f, 0.5f, 1}, 2, true, 1}, // on the long edge
        {down, {0, 0, 1}, 2, true, 1},
        {down, {1, 0, 1}, 2, true, 1}, // corners
        {down, {0.5f, 0, 1}, 2, true, 1},
        {down, {0.5f, -1e-6f, 1}, 2, false, 0},
        {down, {-1e-6f, 0.5f, 1}, 2, false, 0},
        {down, {0.5f, 0.5001f, 1}, 2, false, 0},
        {down, {0.2f, 0.2f, 1}, 1, false, 0},
        {down, {0.2f, 0.2f, 1}, 1.0001f, true, 1}, // held nearer
        {down, {0.2f, 0.2f, -1}, 2, false, 0},     // the triangle behind the start
        {up, {0.2f, 0.2f, -0.5f}, 2, true, 0.5f},  // the far face counts too
        {up, {0.2f, 0.2f, 0}, 2, true, 0},         // starting on the plane
    };
    for (const Row& row : rows) {
        phray::Facing facing;
        ASSERT_TRUE(phray::FaceTriangle(row.d, flat[0], flat[1], flat[2], facing));
        float t = -1.0f;
        EXPECT_EQ(phray::MeetTriangle(row.s, row.d, flat[0], facing, row.nearest, t), row.meets)
            << row.s[0] << ", " << row.s[1] << ", " << row.s[2];
        if (row.meets) {
            EXPECT_EQ(t, row.t);
        }
    }
}

TEST(RayTriangle, ADirectionAlongTheTriangleOrNoneFacesNothing)
{
    const float flat[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const float directions[][3] = {{1, 0, 0}, {0.6f, 0.8f, 0}, {0, 0, 0}};
    for (const auto& d : directions) {
        phray::Facing facing;
        EXPECT_FALSE(phray::FaceTriangle(d, flat[0], flat[1], flat[2], facing)) << d[0] << ", " << d[1];
    }
    const float line[3][3] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}; // no area
    phray::Facing facing;
    const float down[3] = {0, 0, -1};
    EXPECT_FALSE(phray::FaceTriangle(down, line[0], line[1], line[2], facing));
}

TEST(RayTriangle, FourLanesMeetWhatEachSegmentMeetsAloneToTheBit)
{
    for (const Case& c : kCases)
        for (int live = 1; live <= 4; ++live)
            EXPECT_TRUE(FourAsOne(c.d, c.v0, c.v1, c.v2, c.segments, live))
                << c.what << ", " << live << " live";
    ExpectFourAsOneOverASweep(47, 20000);
}
