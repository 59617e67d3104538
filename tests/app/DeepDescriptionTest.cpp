// The game program on a copy of the sample whose player's car has a
// description nested 40,000 elements deep: the description is refused
// before the XML parser could run out of stack on it, the log says so and
// names the file, and the car goes on as with any description that cannot
// be read, with its default handling, in a race that runs.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

namespace fs = std::filesystem;

namespace {

const std::string kSample = std::string(RS_SOURCE_DIR) + "/data/sample";

std::string Repeat(const std::string& part, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

} // namespace

TEST(DeepDescription, APlayersCarDescriptionNestedTooDeepIsRefusedAndTheRaceRuns)
{
    ScratchFolder data;
    fs::copy(kSample, data.GetPath(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::error_code ignored;
    fs::remove(data.Path("log.txt"), ignored);
    // The sample's player drives the "zil_130_".
    data.Write("Data/Descriptions/zil_130_.xml",
               "<car>" + Repeat("<a>", 40000) + Repeat("</a>", 40000) + "</car>");
    ScratchFolder out;
    std::ostringstream command;
    command << "\"" << RS_GAME_PROGRAM << "\" --data \"" << data.GetPath()
            << "\" --level level1 --frames 1 > \"" << out.Path("stdout.txt") << "\" 2>&1";

    const int status = std::system(command.str().c_str());

    ASSERT_TRUE(WIFEXITED(status)) << "the game did not end by itself: " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out.Read("stdout.txt");
    const std::string log = data.Read("log.txt");
    EXPECT_NE(
        log.find("The description Data\\Descriptions\\zil_130_.xml of body is refused: its elements nest "
                 "deeper than 256 (line 1)\n"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("CPCar: body has no description; the car keeps its default handling"),
              std::string::npos)
        << log;
    EXPECT_NE(out.Read("stdout.txt").find("player (zil_130_)"), std::string::npos) << out.Read("stdout.txt");
}
