// The recorded playthrough scripts/play/circuits.input on the real host:
// the circuits' chooser holds the second circuit until a first race has
// been run, then a click on it makes it the circuit Start races.
#include <string>

#include <gtest/gtest.h>

#include "core/Singletons.h"
#include "game/GameData.h"
#include "interface/Interface.h"
#include "support/SampleHost.h"

namespace {

class CircuitsPlay : public SampleHostTest {
  protected:
    void SetUp() override { MakeHost(PlaythroughOptions("circuits.input")); }
};

TEST_F(CircuitsPlay, TheSecondCircuitOpensAfterARaceAndIsRacedWhenChosen)
{
    testing::internal::CaptureStdout();
    // The chooser as the game starts: the first circuit open, the second
    // held, and a click on it changes nothing.
    ASSERT_TRUE(RunTo(80));
    ASSERT_NE(ActiveScreenWith("circuit1"), nullptr) << "no circuits' chooser";
    EXPECT_EQ(ActiveScreenText("circuit1_text").rfind("1  level1", 0), 0u)
        << ActiveScreenText("circuit1_text");
    EXPECT_NE(ActiveScreenText("circuit1_text").find("< next"), std::string::npos);
    EXPECT_EQ(ActiveScreenText("circuit2_text"), "2  level2  (after your first race)");
    EXPECT_EQ(GetGameData()->currentMission, 1);

    // Back, and a race on the first circuit, lost; its results, then the
    // menu.
    ASSERT_TRUE(RunTo(6140));
    EXPECT_GE(GetGameData()->currentMission, 2) << "the first race did not move the game on";

    // The lost race finished no lap: the first circuit's best is still
    // the table's own, not a 0:00.00.
    ASSERT_TRUE(RunTo(6190));
    EXPECT_EQ(ActiveScreenText("circuit1_text").rfind("1  level1  best 1:49.20", 0), 0u)
        << ActiveScreenText("circuit1_text");

    // Now the second is open and chosen, and Start races it.
    ASSERT_TRUE(RunTo(6240));
    EXPECT_EQ(ActiveScreenText("message"), "Next race: level2");
    ASSERT_TRUE(RunTo(6400));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("the next race is on level1"), std::string::npos) << "the held circuit was chosen";
    const std::size_t chosen = out.find("script: the next race is on level2");
    ASSERT_NE(chosen, std::string::npos) << out;
    const std::size_t first = out.find("script: race on level1");
    const std::size_t second = out.find("script: race on level2");
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_LT(first, chosen);
    EXPECT_LT(chosen, second);
}

} // namespace
