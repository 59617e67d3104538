// The recorded playthrough scripts/play/lap-gap.input on the real host: as
// the player's second lap ends, the display's message tells it against the
// first in tenths of a second cut toward zero, as the two laps' times bear
// out.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/RaceWatch.h"
#include "support/SampleHost.h"

namespace {

// The recording's last frame: the second lap ends a little before it.
constexpr int kLastFrame = 15600;

class LapGapPlay : public SampleHostTest {
  protected:
    void SetUp() override { MakeHost(PlaythroughOptions("lap-gap.input")); }
};

// A lap's time as the display shows it, in hundredths; -1 for no time.
int Hundredths(const std::string& shown)
{
    int minutes = 0, seconds = 0, hundredths = 0;
    if (std::sscanf(shown.c_str(), "%d:%d.%d", &minutes, &seconds, &hundredths) != 3)
        return -1;
    return (minutes * 60 + seconds) * 100 + hundredths;
}

TEST_F(LapGapPlay, TheSecondLapIsToldAgainstTheFirstInTenthsCutTowardZero)
{
    testing::internal::CaptureStdout();
    std::string said;
    for (int frame = 600; frame <= kLastFrame && said.empty(); frame += 10) {
        ASSERT_TRUE(RunTo(frame));
        const std::string message = ActiveScreenText("message");
        if (message.rfind("Last lap", 0) == 0)
            said = message;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(said.empty()) << "no last lap told by frame " << kLastFrame;
    const std::vector<float>& laps = host->GetRaceWatch().GetCars()[0].laps;
    ASSERT_EQ(laps.size(), 2u);
    const int first = Hundredths(RaceWatch::FormatTime(laps[0]));
    const int second = Hundredths(RaceWatch::FormatTime(laps[1]));
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);

    const int gap = second - first;
    // The recording's second lap is the faster by a figure that rounding
    // down would overstate by a tenth: the case the cut is there for.
    EXPECT_LT(gap, 0);
    EXPECT_NE(gap % 10, 0);
    const int tenths = std::abs(gap) / 10;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%s%d.%d s", gap < 0 ? "-" : "+", tenths / 10, tenths % 10);
    EXPECT_EQ(said, std::string("Last lap  lap 2 ") + expected);
    EXPECT_NE(out.find(std::string("script: lap 2 ") + expected + " on lap 1"), std::string::npos) << out;
}

} // namespace
