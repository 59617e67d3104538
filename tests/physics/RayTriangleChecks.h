#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "physics/RayTriangle.h"

// The four-lane segment test against the single one, for whichever twin of
// the lanes the including file builds: every lane must give the single
// test's verdict and distance to the bit.
namespace {

struct Segment {
    float s[3];
    float nearest;
};

struct Case {
    const char* what;
    float d[3];
    float v0[3], v1[3], v2[3];
    Segment segments[4];
};

// The same bits, any NaN being as good as another: which of two NaNs a
// product passes on is the machine's choice, and a compiler may turn a
// scalar product's operands round.
bool SameBits(float a, float b) { return (a != a && b != b) || std::memcmp(&a, &b, sizeof a) == 0; }

// Runs the four segments through both tests; false with a message on the
// first lane that differs.
::testing::AssertionResult FourAsOne(const float* d, const float* v0, const float* v1, const float* v2,
                                     const Segment (&segments)[4], int live = 4)
{
    phray::Facing facing;
    if (!phray::FaceTriangle(d, v0, v1, v2, facing))
        return ::testing::AssertionSuccess(); // neither test runs on a triangle the direction runs along
    using namespace lanes;
    const Columns s =
        Transpose(Load4(segments[0].s), Load4(segments[1].s), Load4(segments[2].s), Load4(segments[3].s));
    const Lanes nearest =
        Set(segments[0].nearest, segments[1].nearest, segments[2].nearest, segments[3].nearest);
    Lanes t;
    const Mask met = phray::MeetTriangleFour(s, d, v0, facing, First(live), nearest, t);
    // The mask and the distances read back through a select, as the step
    // reads them.
    std::int32_t hit[4];
    StoreInts(hit, Select(met, FillInts(1), FillInts(0)));
    float lanesT[4];
    Store4(lanesT, t);
    for (int k = 0; k < 4; ++k) {
        float oneT = 0.0f;
        const bool one =
            k < live && phray::MeetTriangle(segments[k].s, d, v0, facing, segments[k].nearest, oneT);
        if ((hit[k] != 0) != one)
            return ::testing::AssertionFailure() << "lane " << k << " meets " << hit[k] << ", alone " << one;
        if (one && !SameBits(lanesT[k], oneT))
            return ::testing::AssertionFailure() << "lane " << k << " at " << lanesT[k] << ", alone " << oneT;
    }
    return ::testing::AssertionSuccess();
}

// Floats of every kind the ground and the cars give, and some they should
// not: mostly ordinary, some exact corners and edges, a few zeros of both
// signs, infinities and NaNs.
float AnyFloat(std::mt19937& random)
{
    std::uniform_int_distribution<int> kind(0, 19);
    std::uniform_real_distribution<float> plain(-4.0f, 4.0f);
    switch (kind(random)) {
    case 0:
        return 0.0f;
    case 1:
        return -0.0f;
    case 2:
        return 1.0f;
    case 3:
        return std::numeric_limits<float>::quiet_NaN();
    case 4:
        return std::numeric_limits<float>::infinity();
    case 5:
        return std::round(plain(random));
    default:
        return plain(random);
    }
}

void ExpectFourAsOneOverASweep(unsigned seed, int rounds)
{
    std::mt19937 random(seed);
    for (int round = 0; round < rounds; ++round) {
        float d[3], v[3][3];
        for (float& f : d)
            f = AnyFloat(random);
        for (auto& corner : v)
            for (float& f : corner)
                f = AnyFloat(random);
        Segment segments[4];
        for (Segment& segment : segments) {
            for (float& f : segment.s)
                f = AnyFloat(random);
            segment.nearest = std::fabs(AnyFloat(random)) * 4.0f;
        }
        const int live = 1 + static_cast<int>(random() % 4);
        ASSERT_TRUE(FourAsOne(d, v[0], v[1], v[2], segments, live)) << "round " << round;
    }
}

// A unit right triangle in the plane z = 0, corners (0,0), (1,0), (0,1),
// and segments straight down onto it from z = 1.
const Case kCases[] = {
    {"inside, on the edges and at the corners",
     {0, 0, -1},
     {0, 0, 0},
     {1, 0, 0},
     {0, 1, 0},
     {{{0.25f, 0.25f, 1}, 2}, {{0.5f, 0, 1}, 2}, {{0, 0, 1}, 2}, {{0.5f, 0.5f, 1}, 2}}},
    {"just outside each edge and past a corner",
     {0, 0, -1},
     {0, 0, 0},
     {1, 0, 0},
     {0, 1, 0},
     {{{0.5f, -1e-6f, 1}, 2}, {{-1e-6f, 0.5f, 1}, 2}, {{0.5f, 0.5001f, 1}, 2}, {{1.0001f, 0, 1}, 2}}},
    {"the far face, from below",
     {0, 0, 1},
     {0, 0, 0},
     {1, 0, 0},
     {0, 1, 0},
     {{{0.2f, 0.2f, -1}, 2}, {{0.2f, 0.2f, -0.5f}, 2}, {{0.2f, 0.2f, 0}, 2}, {{0.2f, 0.2f, 0.5f}, 2}}},
    {"nearer hits already held, and the plane exactly at the held distance",
     {0, 0, -1},
     {0, 0, 0},
     {1, 0, 0},
     {0, 1, 0},
     {{{0.2f, 0.2f, 1}, 1}, {{0.2f, 0.2f, 1}, 0.5f}, {{0.2f, 0.2f, 1}, 1.0001f}, {{0.2f, 0.2f, 1}, 0}}},
    {"a slanting segment onto a tilted triangle",
     {0.6f, 0.0f, -0.8f},
     {0, 0, 0},
     {1, 0, 0.5f},
     {0, 1, -0.25f},
     {{{-0.2f, 0.3f, 1}, 3}, {{0.1f, 0.1f, 2}, 3}, {{-1, 0.4f, 1}, 3}, {{0.3f, 0.6f, 0.4f}, 3}}},
    {"starts that are no numbers",
     {0, 0, -1},
     {0, 0, 0},
     {1, 0, 0},
     {0, 1, 0},
     {{{NAN, 0.2f, 1}, 2}, {{0.2f, NAN, 1}, 2}, {{0.2f, 0.2f, NAN}, 2}, {{0.2f, 0.2f, 1}, NAN}}},
};

} // namespace
