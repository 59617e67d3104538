// A level the start script cannot load, in the sample game: headless, the
// run ends at the frame of the failed load with one line on the terminal
// naming the level, the file and the fault, and a failure status; in a
// window (a run that plays until a quit) the menu says so and stays, and
// the next Start that finds the level whole races it.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameHost.h"
#include "core/PackFile.h"
#include "game/Level.h"
#include "interface/Button.h"
#include "interface/Interface.h"
#include "platform/HeadlessInputDevice.h"
#include "support/SampleHost.h"
#include "support/ScratchFolder.h"
#include "support/RunProgram.h"
#include "support/ToolPath.h"
#include "support/SourcePaths.h"

namespace {

const std::string kRaceInput = std::string(RS_SOURCE_DIR) + "/scripts/sample-race.input";
// On the 640 x 480 screen: the main menu's Start.
constexpr float kStartX = 320, kStartY = 180;

// Cut inside its header: the same fault whatever the sample's level holds.
void CutLevelFile(const ScratchFolder& data) { data.Write("Data/Levels/level1.lvl", "cut"); }

// Overwrites bytes of the level scene's mesh inside the meshes pack, where
// its node count stands.
void BreakLevelMeshInPack(const ScratchFolder& data)
{
    std::vector<PackTableEntry> table;
    ASSERT_EQ(ReadPackTable(data.Path("meshes.pak"), table), S_OK);
    for (const PackTableEntry& entry : table) {
        if (entry.name != "data\\meshes\\level1.msh")
            continue;
        std::fstream pack(data.Path("meshes.pak"), std::ios::in | std::ios::out | std::ios::binary);
        pack.seekp(entry.place.offset + 4);
        pack.write("\xff\xff\xff\x7f", 4);
        return;
    }
    FAIL() << "the sample's meshes pack holds no level1.msh";
}

struct Outcome {
    int status = -1;
    std::string out;
    std::string errors;
};

// The game host as the player runs it on the one race's input.
Outcome RunHost(const ScratchFolder& data)
{
    const std::string errors = data.Path("stderr.txt");
    const ProgramRun run = RunProgram("\"" + ToolPath("_exRoadSprint") + "\" --data \"" + data.GetPath() +
                                      "\" --autopilot --input \"" + kRaceInput + "\" 2>\"" + errors + "\"");
    Outcome outcome;
    outcome.status = run.status;
    outcome.out = run.output;
    outcome.errors = data.Read("stderr.txt");
    return outcome;
}

class LevelLoadFailure : public SampleHostTest {};

} // namespace

TEST_F(LevelLoadFailure, AHeadlessRunEndsWithOneLineAndAFailureStatus)
{
    if (ToolPath("_exRoadSprint").empty())
        GTEST_SKIP() << "the game host is not built";
    const struct {
        const char* what;
        void (*breakData)(const ScratchFolder&);
        const char* reason;
        const char* file; // as the log names it
    } cases[] = {
        {"a cut level file", CutLevelFile,
         "the level file \"Data\\Levels\\level1.lvl\" ends inside its header", "Data\\Levels\\level1.lvl"},
        {"a broken mesh in the pack", BreakLevelMeshInPack,
         "the level scene \"level1.rdf\" cannot be loaded (the mesh file \"Data\\Meshes\\level1.msh\" is "
         "corrupt)",
         "data\\meshes\\level1.msh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder copy;
        std::filesystem::copy(data.GetPath(), copy.GetPath(), std::filesystem::copy_options::recursive);
        c.breakData(copy);
        const Outcome outcome = RunHost(copy);
        EXPECT_EQ(outcome.status, 1) << outcome.errors;
        EXPECT_EQ(outcome.errors,
                  "The level \"level1\" could not be loaded: " + std::string(c.reason) + ".\n");
        // The script said so, and no race was run or reported.
        EXPECT_NE(outcome.out.find("script: the level level1 could not be loaded; back to the menu"),
                  std::string::npos)
            << outcome.out;
        EXPECT_EQ(outcome.out.find("Final places"), std::string::npos) << outcome.out;
        const std::string log = copy.Read("log.txt");
        EXPECT_NE(log.find(c.file), std::string::npos) << log;
        EXPECT_NE(log.find("CPLevel: the level \"level1\" is not loaded: " + std::string(c.reason)),
                  std::string::npos)
            << log;
    }
}

// The frames tell how soon: the input clicks Start at frame 30, and the
// run ends with that frame rather than a race's worth of them later.
TEST_F(LevelLoadFailure, TheRunEndsAtTheFrameOfTheFailedLoad)
{
    CutLevelFile(data);
    GameHost::Options options = FrameOptions();
    options.frames = -1;
    std::string error;
    ASSERT_TRUE(options.input.Load(kRaceInput, error)) << error;
    MakeHost(options);
    const int frames = host->Run();
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 40);
    EXPECT_EQ(host->GetLevelFailure(),
              "The level \"level1\" could not be loaded: the level file \"Data\\Levels\\level1.lvl\" ends "
              "inside its header");
    EXPECT_EQ(host->GetLevel(), nullptr);
    EXPECT_FALSE(host->GetRaceWatch().HasRace());
}

TEST_F(LevelLoadFailure, AtAWindowTheMenuSaysSoAndTheNextStartRaces)
{
    const std::string good = data.Read("Data/Levels/level1.lvl");
    CutLevelFile(data);
    GameHost::Options options = FrameOptions();
    options.untilQuit = true;
    MakeHost(options);
    platform::HeadlessInputDevice* input = host->GetHeadlessInput();
    auto clickStart = [&] {
        input->MoveMouseTo(kStartX, kStartY);
        input->SetButton(0, true);
        input->SetButton(0, false);
    };
    ASSERT_TRUE(Frames(5));
    clickStart();
    ASSERT_TRUE(Frames(30)) << "the failed load ended the run";
    EXPECT_EQ(host->GetLevel(), nullptr);
    EXPECT_EQ(host->GetLevelFailure(), "");
    CPInterface* menu = ActiveScreenWith("start");
    ASSERT_NE(menu, nullptr) << "the main menu is not shown";
    ASSERT_NE(menu->FindText("message"), nullptr);
    EXPECT_EQ(menu->FindText("message")->text, "Cannot load level1");

    data.Write("Data/Levels/level1.lvl", good);
    clickStart();
    ASSERT_TRUE(Frames(2));
    EXPECT_NE(host->GetLevel(), nullptr) << "the whole level was not raced";
    EXPECT_EQ(menu->FindText("message")->text, "");
}
