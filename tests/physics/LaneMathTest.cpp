// The two twins of the lanes, the plain one and SSE2's, give the same
// results to the bit for every operation, on ordinary numbers, signed
// zeros, infinities and NaNs alike.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "physics/LaneMath.h"

#if defined(__SSE2__)
namespace {

namespace p = lanes::plain;
namespace s = lanes::sse;

// Holds four lanes as plain floats so the results of both twins can be compared byte for byte.
struct Four {
    float f[4];
};

// Compares bit patterns with memcmp instead of ==, so -0 and +0 count as different while two
// identical NaNs count as equal; n is the number of floats, four for lanes and one for scalar
// results.
bool Same(const float* a, const float* b, int n = 4) { return std::memcmp(a, b, sizeof(float) * n) == 0; }

// Each Out overload stores a lane set into a Four, so plain and SSE results end up in the same
// form for Same.
Four Out(p::Lanes a)
{
    Four four;
    p::Store4(four.f, a);
    return four;
}
Four Out(s::Lanes a)
{
    Four four;
    s::Store4(four.f, a);
    return four;
}
// A mask as the step reads it: through a select, and through the tests
// of its lanes.
int MaskOut(p::Mask m)
{
    std::int32_t i[4];
    p::StoreInts(i, p::Select(m, p::FillInts(1), p::FillInts(0)));
    // Packs every reading into one int: bits 0 to 3 are the selected lane values, bit 4 is Any,
    // bit 5 AnyXYZ and bit 6 AllXYZ, so a single integer comparison checks all seven readings.
    return i[0] | i[1] << 1 | i[2] << 2 | i[3] << 3 | p::Any(m) << 4 | p::AnyXYZ(m) << 5 | p::AllXYZ(m) << 6;
}
int MaskOut(s::Mask m)
{
    std::int32_t i[4];
    s::StoreInts(i, s::Select(m, s::FillInts(1), s::FillInts(0)));
    // Packs the bits in the same layout as the plain overload, so the two ints can be compared
    // directly.
    return i[0] | i[1] << 1 | i[2] << 2 | i[3] << 3 | s::Any(m) << 4 | s::AnyXYZ(m) << 5 | s::AllXYZ(m) << 6;
}

// Draws each of five special values with chance 1/16: zero, negative zero, a quiet NaN, negative
// infinity and a tiny positive value. The other 11 times in 16 it draws an ordinary value in [-3,
// 3).
float AnyFloat(std::mt19937& random)
{
    std::uniform_int_distribution<int> kind(0, 15);
    std::uniform_real_distribution<float> plain(-3.0f, 3.0f);
    switch (kind(random)) {
    case 0:
        return 0.0f;
    case 1:
        return -0.0f;
    case 2:
        return std::numeric_limits<float>::quiet_NaN();
    case 3:
        return -std::numeric_limits<float>::infinity();
    case 4:
        return 1e-7f;
    default:
        return plain(random);
    }
}

// Runs each listed operation on the same inputs through both twins. k is the scalar for Scale, Set
// and Fill; count feeds First, and the caller draws it from -1 to 4.
void ExpectTwinsAgree(const float* fa, const float* fb, float k, int count)
{
    const p::Lanes pa = p::Load4(fa), pb = p::Load4(fb);
    const s::Lanes sa = s::Load4(fa), sb = s::Load4(fb);
    // DirectionOf writes the length through these references, so they are compared only after the
    // results array has been built.
    float pLength = 0.0f, sLength = 0.0f;
    // The four transposed inputs are a, b, -a and a*b, so the columns mix raw inputs with the
    // outputs of other operations.
    const p::Columns pc = p::Transpose(pa, pb, p::Negate(pa), p::Mul(pa, pb));
    const s::Columns sc = s::Transpose(sa, sb, s::Negate(sa), s::Mul(sa, sb));
    const Vector3 v{fa[0], fa[1], fa[2]};
    // Each pair holds the plain result first and the SSE result second; a pair's position in this
    // array names its operation in failure messages.
    const std::pair<Four, Four> results[] = {
        {Out(p::Add(pa, pb)), Out(s::Add(sa, sb))},
        {Out(p::Sub(pa, pb)), Out(s::Sub(sa, sb))},
        {Out(p::Mul(pa, pb)), Out(s::Mul(sa, sb))},
        {Out(p::Min(pa, pb)), Out(s::Min(sa, sb))},
        {Out(p::Max(pa, pb)), Out(s::Max(sa, sb))},
        {Out(p::Scale(pa, k)), Out(s::Scale(sa, k))},
        {Out(p::Negate(pa)), Out(s::Negate(sa))},
        {Out(p::Abs(pa)), Out(s::Abs(sa))},
        {Out(p::DropW(pa)), Out(s::DropW(sa))},
        {Out(p::KeepXY(pa)), Out(s::KeepXY(sa))},
        {Out(p::Splat<0>(pa)), Out(s::Splat<0>(sa))},
        {Out(p::Splat<1>(pa)), Out(s::Splat<1>(sa))},
        {Out(p::Splat<2>(pa)), Out(s::Splat<2>(sa))},
        {Out(p::Splat<3>(pa)), Out(s::Splat<3>(sa))},
        {Out(p::Cross(pa, pb)), Out(s::Cross(sa, sb))},
        {Out(p::DirectionOf(pa, pLength)), Out(s::DirectionOf(sa, sLength))},
        {Out(p::Select(p::Less(pa, pb), pa, pb)), Out(s::Select(s::Less(sa, sb), sa, sb))},
        {Out(p::Load(v)), Out(s::Load(v))},
        {Out(p::Set(fa[0], fb[1], k, fa[3])), Out(s::Set(fa[0], fb[1], k, fa[3]))},
        {Out(p::Fill(k)), Out(s::Fill(k))},
        {Out(pc.x), Out(sc.x)},
        {Out(pc.y), Out(sc.y)},
        {Out(pc.z), Out(sc.z)},
    };
    // &result - results gives the pair's index, from 0 for Add up to 22 for the z column.
    for (const auto& result : results)
        EXPECT_TRUE(Same(result.first.f, result.second.f)) << "operation " << (&result - results);
    EXPECT_TRUE(Same(&pLength, &sLength, 1));
    // Scalar results go through the same byte test, one float at a time.
    const float pDot = p::Dot(pa, pb), sDot = s::Dot(sa, sb);
    EXPECT_TRUE(Same(&pDot, &sDot, 1));
    const Vector3 pStored = p::Store(pa), sStored = s::Store(sa);
    EXPECT_TRUE(Same(&pStored.x, &sStored.x, 3));
    // The Or and And rows combine comparisons, and AndNot with First(count) exercises the
    // lane-count mask across the whole drawn count range.
    const std::pair<int, int> masks[] = {
        {MaskOut(p::Less(pa, pb)), MaskOut(s::Less(sa, sb))},
        {MaskOut(p::Greater(pa, pb)), MaskOut(s::Greater(sa, sb))},
        {MaskOut(p::NotLess(pa, pb)), MaskOut(s::NotLess(sa, sb))},
        {MaskOut(p::NotGreater(pa, pb)), MaskOut(s::NotGreater(sa, sb))},
        {MaskOut(p::Or(p::Less(pa, pb), p::Greater(pa, pb))), MaskOut(s::Or(s::Less(sa, sb), s::Greater(sa, sb)))},
        {MaskOut(p::And(p::NotLess(pa, pb), p::NotGreater(pa, pb))),
         MaskOut(s::And(s::NotLess(sa, sb), s::NotGreater(sa, sb)))},
        {MaskOut(p::AndNot(p::Less(pa, pb), p::First(count))), MaskOut(s::AndNot(s::Less(sa, sb), s::First(count)))},
    };
    for (const auto& mask : masks)
        EXPECT_EQ(mask.first, mask.second) << "comparison " << (&mask - masks);
}

} // namespace

TEST(LaneMath, ThePlainAndSseTwinsAgreeToTheBit)
{
    // A fixed seed makes every run draw the same 20000 input sets, so a failing round can be
    // repeated.
    std::mt19937 random(47);
    for (int round = 0; round < 20000; ++round) {
        float a[4], b[4];
        for (int k = 0; k < 4; ++k) {
            a[k] = AnyFloat(random);
            // Ties, where the twins' choices between equals would show.
            b[k] = random() % 4 == 0 ? a[k] : AnyFloat(random);
        }
        // random() % 6 - 1 yields a count from -1 to 4. The scalar is also drawn by AnyFloat, so
        // it too can be a NaN, an infinity or a signed zero.
        ExpectTwinsAgree(a, b, AnyFloat(random), static_cast<int>(random() % 6) - 1);
        // Stops at the first round that fails and reports its number, instead of piling up
        // messages over the remaining rounds.
        if (::testing::Test::HasFailure())
            FAIL() << "round " << round;
    }
}
#else
// Without SSE2 there is no second twin to compare against, so the same test name is reported as
// skipped rather than missing.
TEST(LaneMath, ThePlainAndSseTwinsAgreeToTheBit) { GTEST_SKIP() << "no SSE2 twin on this machine"; }
#endif
