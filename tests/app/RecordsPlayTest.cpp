// The recorded playthrough scripts/play/records.input on the real host: a
// race on the first circuit ends, its best lap enters the circuit's table
// and Data\scores.dat, and the records screen, opened from the main menu,
// shows the table best first with the race's laps and the score.
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameHost.h"
#include "core/Singletons.h"
#include "game/GameData.h"
#include "interface/Interface.h"
#include "support/SampleHost.h"
#include "support/SourcePaths.h"

namespace {

std::string TextOf(CPInterface* screen, const std::string& name)
{
    const auto* text = screen ? screen->FindText(name) : nullptr;
    return text ? text->text : "<no text " + name + ">";
}

// "1:05.20" as minutes, seconds, hundredths; all -1 when it is no time.
std::tuple<int, int, int> ShownTime(const std::string& text)
{
    int m = -1, s = -1, h = -1;
    if (std::sscanf(text.c_str(), "%d:%d.%d", &m, &s, &h) != 3)
        return {-1, -1, -1};
    return {m, s, h};
}

class RecordsPlay : public SampleHostTest {};

TEST_F(RecordsPlay, AFinishedRaceTakesItsPlaceInTheTableShownBestFirst)
{
    GameHost::Options options = FrameOptions();
    options.frames = 25400;
    options.wholeGame = true;
    std::string error;
    ASSERT_TRUE(options.input.Load(std::string(RS_SOURCE_DIR) + "/scripts/play/records.input", error))
        << error;
    MakeHost(options);
    testing::internal::CaptureStdout();
    host->Run();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(out.find("script: race over"), std::string::npos) << out;

    // The race's best lap, as the game holds it, entered the table under
    // the profile's name.
    CPGameData* game = GetGameData();
    ASSERT_FALSE(game->bestTimes.empty());
    const std::vector<CPTimeRecord>& table = game->bestTimes[0];
    ASSERT_EQ(table.size(), 6u);
    const CPTimeRecord& raced = table.back();
    EXPECT_EQ(raced.name, "Sample");

    CPInterface* screen = ActiveScreenWith("circuit");
    ASSERT_NE(screen, nullptr) << "the records screen is not shown\n" << out;
    EXPECT_EQ(TextOf(screen, "circuit"), "Circuit 1 of 2: level1");
    // Six rows, best first, numbered; the seventh empty.
    std::tuple<int, int, int> previous{0, 0, 0};
    int racedRow = 0;
    for (int row = 1; row <= 6; ++row) {
        const std::string n = std::to_string(row);
        SCOPED_TRACE(TextOf(screen, "name" + n) + " " + TextOf(screen, "time" + n));
        EXPECT_EQ(TextOf(screen, "place" + n), n);
        const auto time = ShownTime(TextOf(screen, "time" + n));
        ASSERT_NE(std::get<0>(time), -1);
        EXPECT_LE(previous, time);
        previous = time;
        if (TextOf(screen, "name" + n) == "Sample") {
            racedRow = row;
            EXPECT_EQ(time, std::make_tuple(raced.minutes, raced.seconds, raced.hundredths));
        }
    }
    EXPECT_EQ(TextOf(screen, "name7"), "");
    EXPECT_EQ(TextOf(screen, "time7"), "");
    // The race's row stands after every stored time better than its own.
    int better = 0;
    for (const CPTimeRecord& record : table)
        if (std::make_tuple(record.minutes, record.seconds, record.hundredths) <
            std::make_tuple(raced.minutes, raced.seconds, raced.hundredths))
            ++better;
    EXPECT_EQ(racedRow, better + 1);

    char best[64];
    std::snprintf(best, sizeof best, "Last: level1 best %d:%02d.%02d ", raced.minutes, raced.seconds,
                  raced.hundredths);
    EXPECT_EQ(TextOf(screen, "last").rfind(best, 0), 0u) << TextOf(screen, "last");
    // The soldier brought down by the gun is the score.
    EXPECT_EQ(game->kills, 1);
    EXPECT_EQ(TextOf(screen, "score"), "00001");

    // Data\scores.dat holds the table as the screen shows it.
    CPGameData saved;
    ASSERT_TRUE(saved.LoadScores());
    ASSERT_FALSE(saved.bestTimes.empty());
    ASSERT_EQ(saved.bestTimes[0].size(), 6u);
    EXPECT_EQ(saved.bestTimes[0].back().name, "Sample");
    EXPECT_EQ(saved.bestTimes[0].back().minutes, raced.minutes);
    EXPECT_EQ(saved.bestTimes[0].back().seconds, raced.seconds);
    EXPECT_EQ(saved.bestTimes[0].back().hundredths, raced.hundredths);
}

// Before any race the screen shows the sample's table as it is stored
// (in the order the times came) best first; Circuit steps to the second
// circuit, which has none yet; Escape goes back to the menu.
TEST_F(RecordsPlay, TheScreenOrdersTheStoredTableAndStepsThroughTheCircuits)
{
    GameHost::Options options = FrameOptions();
    options.autopilot = false;
    MakeHost(options);
    Frames(5);
    SlowClick(484, 180); // Best laps, right of the main menu's buttons
    CPInterface* screen = ActiveScreenWith("circuit");
    ASSERT_NE(screen, nullptr);
    const char* names[] = {"Ada", "Chen", "Dana", "Boris", "Emil"};
    const char* times[] = {"1:49.20", "1:52.05", "1:58.77", "2:01.40", "2:05.00"};
    for (int row = 1; row <= 5; ++row) {
        const std::string n = std::to_string(row);
        EXPECT_EQ(TextOf(screen, "name" + n), names[row - 1]);
        EXPECT_EQ(TextOf(screen, "time" + n), times[row - 1]);
    }
    EXPECT_EQ(TextOf(screen, "name6"), "");
    EXPECT_EQ(TextOf(screen, "last"), "No race yet");
    EXPECT_EQ(TextOf(screen, "score"), "00000");

    SlowClick(186, 450); // Circuit
    EXPECT_EQ(TextOf(screen, "circuit"), "Circuit 2 of 2: level2, no laps yet");
    EXPECT_EQ(TextOf(screen, "name1"), "");
    SlowClick(186, 450); // and round to the first again
    EXPECT_EQ(TextOf(screen, "circuit"), "Circuit 1 of 2: level1");

    TapKey(0x01); // Escape
    Frames(3);
    EXPECT_NE(ActiveScreenWith("start"), nullptr);
    EXPECT_EQ(ActiveScreenWith("circuit"), nullptr);
}

} // namespace
