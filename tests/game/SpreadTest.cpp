#include <gtest/gtest.h>

#include "game/Spread.h"
#include "platform/Random.h"
#include "support/MathExpect.h"

namespace {

TEST(SpreadDirection, TiltsByTheFirstDrawTowardTheSideOfTheSecond)
{
    // Seed 12345 draws 7584 and 19164: a tilt of 7584 / 32767 x 0.4 =
    // 0.0925810 rad toward the side 19164 / 32767 x 2 pi = 3.6747631.
    // Seed 2024 draws 6648 and 4542: 0.0202887 rad (limit 0.1) toward
    // 0.8709442. Side 0 is the aim's right (aim x up), a quarter turn on is
    // below the aim.
    const struct {
        Vector3 aim;
        float limit;
        unsigned seed;
        Vector3 turned;
    } cases[] = {
        {{0.0f, -1.0f, 0.0f}, 0.4f, 12345u, {0.0796169f, -0.9957174f, 0.0469886f}},
        {{0.0f, -1.0f, 0.0f}, 0.1f, 2024u, {-0.0130672f, -0.9997942f, -0.0155185f}},
        // The aim's length does not matter; its heading turns the sides.
        {{0.0f, -5.0f, 0.0f}, 0.4f, 12345u, {0.0796169f, -0.9957174f, 0.0469886f}},
        {{1.0f, 0.0f, 0.0f}, 0.4f, 12345u, {0.9957174f, 0.0796169f, 0.0469886f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", aim " << c.aim.x << " " << c.aim.y);
        platform::SeedRand(c.seed);
        EXPECT_TRUE(Near(SpreadDirection(c.aim, c.limit), c.turned, 1e-6f));
    }
}

TEST(SpreadDirection, AZeroDirectionStaysZeroButDrawsBoth)
{
    platform::SeedRand(12345);
    EXPECT_TRUE(Near(SpreadDirection({0.0f, 0.0f, 0.0f}, 0.4f), {0.0f, 0.0f, 0.0f}, 0.0f));
    // The third number of the seed's sequence comes next.
    EXPECT_EQ(platform::Rand(), 25795);
}

} // namespace
