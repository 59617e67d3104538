// Scripts that would hold the game or end it wrongly, run as the player
// runs the game: a finalizer that never ends (in a step or when the game
// closes), many objects that each stay under their own budget, and
// os.exit with a status.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "support/ScratchFolder.h"
#include "support/RunProgram.h"
#include "support/ToolPath.h"

#include "app/GameHost.h"
#include "platform/Dialog.h"
#include "script/ScriptHost.h"
#include "script/StepBudget.h"

namespace {

struct Outcome {
    int status = -1;
    std::string output; // what the game printed
};

// Runs the game program on the data folder, stopped after a minute should
// it hang; stderr is dropped.
Outcome RunGame(const ScratchFolder& data, const std::string& arguments)
{
    const ProgramRun run = RunProgram("timeout 60 \"" + ToolPath("_exRoadSprint") + "\" --data \"" +
                                      data.GetPath() + "\" " + arguments + " 2>/dev/null");
    Outcome outcome;
    outcome.status = run.status;
    outcome.output = run.output;
    return outcome;
}

} // namespace

// Lua runs a finalizer with the budget's hook off, during a step's
// collection or when the state closes at the end: the scripts get no way to
// set one, so each attempt fails as a script error and the game plays on
// and ends.
TEST(ScriptFaults, AFinalizerThatNeverEndsCannotBeSetAndTheGameEnds)
{
    if (ToolPath("_exRoadSprint").empty())
        GTEST_SKIP() << "the game host is not built";
    ScratchFolder data;
    data.Write("Data/Scripts/main.lua", R"lua(
        local function forever() while true do end end
        kept = {}
        CreateScriptObject('proxy', '', function(self)
            local p = newproxy(true)
            getmetatable(p).__gc = forever
            kept[#kept + 1] = newproxy(p)
            collectgarbage('collect')
        end)
        CreateScriptObject('handles', '', function(self) getmetatable(io.stdout).__gc = forever end)
        CreateScriptObject('methods', '', function(self)
            io.stdout.__index.__gc = forever
            kept[#kept + 1] = io.tmpfile()
            io.tmpfile()
            collectgarbage('collect')
        end)
        CreateScriptObject('counter', '', function(self) print('frame') end)
    )lua");
    const Outcome outcome = RunGame(data, "--frames 5");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("frame\nframe\nframe\nframe\nframe\nRan 5 frames"), std::string::npos)
        << outcome.output;
    const std::string log = data.Read("log.txt");
    for (const char* expected :
         {"\"proxy\" stopped: Data\\Scripts\\main.lua:5: attempt to call global 'newproxy'",
          "\"handles\" stopped: Data\\Scripts\\main.lua:10: attempt to index a boolean value",
          "\"methods\" stopped: Data\\Scripts\\main.lua:12: attempt to index field '__index'"})
        EXPECT_NE(log.find(std::string("Script object ") + expected), std::string::npos) << expected << "\n"
                                                                                         << log;
}

// os.exit(5) ends the game with 5 once the frame is over, from the start
// script or a step; nothing of the scripts runs after it, not inside a
// pcall, not in the next object.
TEST(ScriptFaults, OsExitEndsTheGameWithItsStatusAndNothingRunsAfterIt)
{
    if (ToolPath("_exRoadSprint").empty())
        GTEST_SKIP() << "the game host is not built";
    const struct {
        const char* where;
        const char* script;
        const char* frames;
    } cases[] = {
        {"the start script",
         "print('before')\npcall(function() os.exit(5) print('after') end)\nprint('after')\n",
         "Ran 0 frames"},
        {"a step",
         "CreateScriptObject('quit', '', function(self)\n"
         "    print('before')\n"
         "    pcall(function() os.exit(5) print('after') end)\n"
         "    print('after')\n"
         "end)\n"
         "CreateScriptObject('later', '', function(self) print('after') end)\n",
         "Ran 1 frames"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.where);
        ScratchFolder data;
        data.Write("Data/Scripts/main.lua", entry.script);
        const Outcome outcome = RunGame(data, "--frames 30");
        EXPECT_EQ(outcome.status, 5) << outcome.output;
        EXPECT_EQ(outcome.output.find("before\n"), 0u) << outcome.output;
        EXPECT_EQ(outcome.output.find("after"), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find(entry.frames), std::string::npos) << outcome.output;
        const std::string log = data.Read("log.txt");
        EXPECT_NE(log.find("The scripts asked the game to exit with status 5"), std::string::npos) << log;
        EXPECT_EQ(log.find("error"), std::string::npos) << log;
    }
}

// Fifty objects that each run just under their own budget every frame
// would hold every frame for fifty budgets. The frame's budget stops the
// frame's steps once spent and names the object that ran most; the game
// plays on, every object still steps, and none is stopped.
TEST(ScriptFaults, ManyObjectsUnderTheirOwnBudgetAreHeldByTheFramesBudget)
{
    ScratchFolder data;
    data.Write("Data/Scripts/main.lua", R"lua(
        steps = {}
        for i = 1, 50 do
            local name = i == 2 and 'greedy' or 'busy' .. i
            local work = i == 2 and 99000 or 90000
            steps[i] = 0
            CreateScriptObject(name, '', function(self)
                steps[i] = steps[i] + 1
                for _ = 1, work do end
            end)
        end
    )lua");
    GameHost::Options options;
    options.frames = 40;
    options.dataRoot = data.GetPath();
    auto host = std::make_unique<GameHost>(options);
    ASSERT_EQ(host->GetStartupProblem(), "");
    CPScriptHost& scripts = host->GetScriptHost();
    stepbudget::Install(scripts.GetState(), 100000);
    EXPECT_EQ(host->Run(), 40);
    ASSERT_TRUE(scripts.RunText("least = math.huge\n"
                                "for i = 1, 50 do least = math.min(least, steps[i]) end",
                                "=test"));
    lua_State* L = scripts.GetState();
    lua_getglobal(L, "least");
    EXPECT_GE(lua_tonumber(L, -1), 2.0);
    lua_pop(L, 1);
    const std::string log = data.Read("log.txt");
    EXPECT_NE(
        log.find("instructions in one frame, past its 200000; the frame's other steps wait for the next "
                 "frames. Most: \"greedy\""),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find("stopped"), std::string::npos) << log;
    host.reset();
    platform::ClearPostedQuit();
}
