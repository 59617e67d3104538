// The plain twin of the lanes, built here whatever the machine has: the
// four-lane segment test on it holds to the single one bit for bit too.
#define RS_PLAIN_LANES 1

#include "RayTriangleChecks.h"

TEST(RayTrianglePlain, FourPlainLanesMeetWhatEachSegmentMeetsAloneToTheBit)
{
    for (const Case& c : kCases)
        for (int live = 1; live <= 4; ++live)
            EXPECT_TRUE(FourAsOne(c.d, c.v0, c.v1, c.v2, c.segments, live))
                << c.what << ", " << live << " live";
    ExpectFourAsOneOverASweep(1147, 20000);
}
