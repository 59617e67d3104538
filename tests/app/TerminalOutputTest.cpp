// What the run command shows on a terminal: the scripts' lines each on a
// line of its own under the race's updating progress line, and counts that
// agree with the closing line, which the game's own tally makes; the race's
// clock, which times the wrecks, runs on after the player's finish.
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/RunProgram.h"
#include "support/SampleHost.h"
#include "support/ScratchFolder.h"
#include "support/ToolPath.h"
#include "support/SourcePaths.h"

#include "script/ScriptHost.h"

namespace fs = std::filesystem;

namespace {

// The lines a terminal shows for the output: a carriage return goes back
// to the start of the line, whose old text the new one writes over.
std::vector<std::string> ShownLines(const std::string& output)
{
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (char c : output) {
        std::string& line = lines.back();
        if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (c == '\r') {
            column = 0;
        } else {
            if (column < line.size())
                line[column] = c;
            else
                line.push_back(c);
            ++column;
        }
    }
    for (std::string& line : lines)
        line.erase(line.find_last_not_of(' ') + 1);
    return lines;
}

int Sum(const std::vector<std::string>& lines, const std::regex& pattern)
{
    int sum = 0;
    std::smatch found;
    for (const std::string& line : lines)
        if (std::regex_search(line, found, pattern))
            sum += std::atoi(found[1].str().c_str());
    return sum;
}

int Count(const std::vector<std::string>& lines, const std::string& start)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line.rfind(start, 0) == 0 ? 1 : 0;
    return count;
}

} // namespace

// The README's one race, run on a terminal (the progress line shows only
// there): every "script:" line starts its own line, the trigger pulls the
// race's result line counts and the bonuses the scripts report are the
// closing line's.
TEST(TerminalOutput, ScriptLinesStandAloneAndAgreeWithTheClosingLine)
{
    const std::string game = ToolPath("_exRoadSprint");
    if (game.empty())
        GTEST_SKIP() << "the game host is not built";
    if (RunProgram("command -v script >/dev/null 2>&1").status != 0)
        GTEST_SKIP() << "no script(1) to give the game a terminal";
    ScratchFolder data;
    fs::copy(std::string(RS_SOURCE_DIR) + "/data/sample", data.GetPath(), fs::copy_options::recursive);
    const std::string command = "\"" + game + "\" --data \"" + data.GetPath() + "\" --autopilot --input \"" +
                                std::string(RS_SOURCE_DIR) + "/scripts/sample-race.input\"";
    const ProgramRun run = RunProgram("script -qfec '" + command + "' /dev/null");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_NE(run.output.find("\rLap 1/3  place "), std::string::npos) << "no progress line was shown";

    std::vector<std::string> lines = ShownLines(run.output);
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    int scriptLines = 0;
    for (const std::string& line : lines) {
        const std::size_t at = line.find("script:");
        if (at == std::string::npos)
            continue;
        ++scriptLines;
        EXPECT_EQ(at, 0u) << "a script's line shares its line: \"" << line << "\"";
    }
    EXPECT_GE(scriptLines, 5);

    std::string closing;
    for (const std::string& line : lines)
        if (line.rfind("Combat: ", 0) == 0)
            closing = line;
    ASSERT_FALSE(closing.empty()) << run.output;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(closing, found, std::regex("the trigger pulled (\\d+) time")));
    const int pulls = std::atoi(found[1].str().c_str());
    EXPECT_EQ(Sum(lines, std::regex("^script: race over, .*trigger pulled (\\d+) time")), pulls) << closing;
    EXPECT_EQ(pulls, 4) << "the recorded race fires four bursts";
    ASSERT_TRUE(std::regex_search(closing, found, std::regex("\\((\\d+) bonus(es)? by all cars\\)")));
    EXPECT_EQ(Count(lines, "script: bonus "), std::atoi(found[1].str().c_str())) << closing;
}

// The race's clock goes on once the player's race is over, while the
// others race on, and stands still once the race is left.
class RaceClock : public SampleHostTest {};

TEST_F(RaceClock, RunsOnAfterTheFinishUntilTheRaceIsLeft)
{
    MakeHost(FrameOptions());
    ASSERT_TRUE(Frames(20));
    QuickClick(320, 180);
    ASSERT_TRUE(Frames(120));
    CPScriptHost& scripts = host->GetScriptHost();
    const std::string game = "local game = RequireScript('game.lua')\n";
    ASSERT_TRUE(scripts.RunText(game + "assert(game.state == 'race', game.state)\n"
                                       "started = game.raceClock() game.setState('results')",
                                "finish"));
    ASSERT_TRUE(Frames(60));
    EXPECT_TRUE(scripts.RunText(game +
                                    "assert(game.raceClock() >= started + 0.9, game.raceClock() - started)\n"
                                    "game.leaveRace() left = game.raceClock()",
                                "after"));
    ASSERT_TRUE(Frames(30));
    EXPECT_TRUE(scripts.RunText(game + "assert(game.raceClock() == left, game.raceClock() - left)", "left"));
}
