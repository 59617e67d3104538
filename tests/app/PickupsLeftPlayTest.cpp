// The recorded playthrough scripts/play/bonuses.input on the real host: the
// display tells under the place how many pick-ups still lie on the road,
// the race's own list of them, down as the cars take them and up again as
// the next lap lays the taken ones back.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "core/Singletons.h"
#include "game/GameData.h"
#include "game/Level.h"
#include "support/SampleHost.h"

namespace {

// The first lap and a third of the first race.
constexpr int kFrames = 9000;

std::string Shown(std::size_t count)
{
    return count > 0 ? "Pick-ups left: " + std::to_string(count) : std::string();
}

class PickupsLeftPlay : public SampleHostTest {
  protected:
    void SetUp() override { MakeHost(PlaythroughOptions("bonuses.input")); }
};

TEST_F(PickupsLeftPlay, TheDisplayCountsThePickupsLyingOnTheRoad)
{
    std::size_t before = 0, first = 0, fewest = 0, laidAgain = 0;
    int racing = 0, mismatches = 0;
    std::string wrong;
    for (int frame = 1; frame <= kFrames; ++frame) {
        ASSERT_TRUE(RunTo(frame));
        const CPGameData* data = GetGameData();
        if (!GetCurrentLevel() || !data || !data->levelStarted) {
            before = 0;
            continue;
        }
        const std::size_t count = data->bonuses.size();
        // The display's object may step before the cars take a pick-up in
        // the same frame: it shows this frame's count or the last one's.
        const std::string text = ActiveScreenText("pickups");
        if (racing > 0 && text != Shown(count) && text != Shown(before)) {
            ++mismatches;
            wrong = text + " with " + std::to_string(count) + " lying";
        }
        if (racing++ == 0)
            first = fewest = count;
        fewest = std::min(fewest, count);
        if (count > fewest)
            laidAgain = std::max(laidAgain, count);
        before = count;
    }
    ASSERT_GT(racing, 1000);
    EXPECT_EQ(mismatches, 0) << wrong;
    EXPECT_GT(first, 0u);
    EXPECT_LT(fewest, first);
    EXPECT_GT(laidAgain, fewest);
}

} // namespace
