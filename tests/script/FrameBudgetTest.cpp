// The script objects' steps of one frame share a budget: many objects that
// each stay under their own budget cannot hold the game, no object is
// stopped for it, and every object still gets its turn.
#include <string>

#include "ScriptTestSupport.h"
#include "script/StepBudget.h"

namespace {

// Ten objects that each run about `work` instructions a step ("busy2"
// some more), and note the order they stepped in.
const char* const kBusyObjects = R"lua(
    work, order = 80000, {}
    for i = 1, 10 do
        local name = 'busy' .. i
        CreateScriptObject(name, '', function(self)
            order[#order + 1] = name
            local n = work
            if name == 'busy2' then n = n + work / 5 end
            for _ = 1, n do end
        end)
    end
)lua";

} // namespace

TEST_F(ScriptTest, StepsOfOneFrameShareABudgetAndEveryObjectGetsItsTurn)
{
    // 100000 a run, 200000 a frame: two steps of 80000 fit, the third
    // crosses the mark and the rest wait.
    stepbudget::Install(L, 100000);
    ASSERT_TRUE(Run(kBusyObjects)) << log.Text();
    struct Frame {
        const char* before; // run before the frame
        const char* stepped;
    };
    const Frame frames[] = {
        {"", "busy1 busy2 busy3"},
        {"", "busy4 busy5 busy6"},
        {"", "busy7 busy8 busy9"},
        // The last of the turn; nobody waited for the budget, so the next
        // frame starts a new turn.
        {"", "busy10"},
        {"", "busy1 busy2 busy3"},
        // Light work: those still owed their turn step, then all of them.
        {"work = 10", "busy4 busy5 busy6 busy7 busy8 busy9 busy10"},
        {"", "busy1 busy2 busy3 busy4 busy5 busy6 busy7 busy8 busy9 busy10"},
        {"", "busy1 busy2 busy3 busy4 busy5 busy6 busy7 busy8 busy9 busy10"},
    };
    int index = 0;
    for (const Frame& frame : frames) {
        ASSERT_TRUE(Run(frame.before)) << log.Text();
        kernel.StepTasks(0.01f);
        ASSERT_TRUE(Run("got = table.concat(order, ' '); order = {}"));
        EXPECT_EQ(GlobalString("got"), frame.stepped) << "frame " << ++index;
    }
    // Said once, naming the object that ran most, which goes on like the others.
    const std::string text = log.Text();
    const std::string said = "Script objects ran ";
    EXPECT_NE(text.find(said + "2"), std::string::npos) << text;
    EXPECT_EQ(text.find(said), text.rfind(said)) << text;
    EXPECT_NE(
        text.find(
            "past its 200000; the frame's other steps wait for the next frames. Most: \"busy2\" with 9"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("stopped"), std::string::npos) << text;
    EXPECT_EQ(kernel.GetTasks().size(), 10u);
}
