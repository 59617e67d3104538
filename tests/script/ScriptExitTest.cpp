// A script's os.exit asks the game to end with a status, and nothing of the
// scripts runs after it, whatever would catch the error it raises.
#include <string>

#include "ScriptTestSupport.h"
#include "platform/Dialog.h"

namespace {

// The posted quit stays with the process: each case starts without one and
// leaves none behind.
struct PostedQuitScope {
    PostedQuitScope() { platform::ClearPostedQuit(); }
    ~PostedQuitScope() { platform::ClearPostedQuit(); }
};

} // namespace

TEST_F(ScriptTest, NothingOfTheScriptsRunsAfterOsExitWhateverWouldCatchIt)
{
    const char* const bodies[] = {
        "os.exit(3); after = 1",
        "pcall(os.exit, 3); after = 1",
        "local ok = pcall(function() os.exit(3) end); after = 1",
        "for i = 1, 3 do pcall(pcall, os.exit, 3) end; after = 1",
        "xpcall(function() os.exit(3) end, function(e) after = 1; return e end); after = 2",
        "coroutine.resume(coroutine.create(function() os.exit(3) end)); after = 1",
        "coroutine.wrap(function() pcall(os.exit, 3); after = 1 end)(); after = 2",
        "coroutine.resume(coroutine.create(function()\n"
        "    coroutine.resume(coroutine.create(function() os.exit(3) end)); after = 1 end)); after = 2",
        "load(function() os.exit(3) end); after = 1",
        "table.sort({2, 1}, function() pcall(os.exit, 3); after = 1 end); after = 2",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        PostedQuitScope quit;
        CPScriptHost scripts;
        ASSERT_TRUE(
            scripts.RunText(std::string("after, later = 0, 0\n"
                                        "CreateScriptObject('quitter', '', function(self) ") +
                                body +
                                " end)\n"
                                "CreateScriptObject('later', '', function(self) later = later + 1 end)\n",
                            "=test"))
            << log.Text();
        kernel.StepTasks(0.01f);
        kernel.StepTasks(0.01f);
        lua_State* S = scripts.GetState();
        EXPECT_EQ(::GlobalNumber(S, "after"), 0);
        // The object after it does not step, in that frame or later.
        EXPECT_EQ(::GlobalNumber(S, "later"), 0);
        EXPECT_TRUE(platform::IsQuitPosted());
        EXPECT_EQ(platform::GetPostedQuitCode(), 3);
    }
    // Ending a run that way is no script error, and stops no object.
    EXPECT_FALSE(log.Contains("stopped")) << log.Text();
    EXPECT_FALSE(log.Contains("Script error")) << log.Text();
    EXPECT_TRUE(log.Contains("The scripts asked the game to exit with status 3")) << log.Text();
}

// A run the engine starts ends at os.exit as it should; the state runs
// nothing more.
TEST_F(ScriptTest, AChunkThatCallsOsExitEndsThereAndTheStateRunsNoMore)
{
    PostedQuitScope quit;
    EXPECT_TRUE(Run("after = 0; pcall(os.exit, 4); after = 1"));
    EXPECT_EQ(GlobalNumber("after"), 0);
    EXPECT_EQ(platform::GetPostedQuitCode(), 4);
    EXPECT_FALSE(Run("after = 2"));
    EXPECT_EQ(GlobalNumber("after"), 0);
    // Asked again (as no script can now), the first status stands.
    lua_getglobal(L, "os");
    lua_getfield(L, -1, "exit");
    lua_pushnumber(L, 9);
    EXPECT_NE(lua_pcall(L, 1, 0, 0), 0);
    lua_pop(L, 2);
    EXPECT_EQ(platform::GetPostedQuitCode(), 4);
    EXPECT_FALSE(log.Contains("Script error")) << log.Text();
}

TEST_F(ScriptTest, OsExitTakesItsStatusFromANumberOrABoolean)
{
    const struct {
        const char* argument;
        int status;
    } cases[] = {
        {"", 0},    {"nil", 0},   {"true", 0}, {"false", 1}, {"5", 5},   {"'7'", 7},   {"2.9", 2},
        {"-1", -1}, {"300", 300}, {"{}", 1},   {"'x'", 1},   {"0/0", 1}, {"1e300", 1},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.argument);
        PostedQuitScope quit;
        CPScriptHost scripts;
        EXPECT_TRUE(scripts.RunText(std::string("os.exit(") + entry.argument + ")", "=test"));
        EXPECT_TRUE(platform::IsQuitPosted());
        EXPECT_EQ(platform::GetPostedQuitCode(), entry.status);
    }
    EXPECT_TRUE(log.Contains("os.exit: a table that is no exit status; the game exits with 1")) << log.Text();
}

// Without an exit, the catching functions answer as the standard ones do.
TEST_F(ScriptTest, TheCatchingFunctionsKeepTheirStandardAnswers)
{
    ASSERT_TRUE(Run(R"lua(
        local r = {}
        local function add(...)
            for i = 1, select('#', ...) do r[#r + 1] = tostring((select(i, ...))) end
        end
        add(pcall(function(a, b) return a + b, 'x' end, 1, 2))
        add(pcall(error, 'boom', 0))
        add(xpcall(function() error('deep', 0) end, function(e) return 'handled ' .. e end))
        add(xpcall(function() return 1, 2 end, print))
        add(select('#', xpcall(function() error('x') end, function() error('again') end)))
        local co = coroutine.create(function(a) local b = coroutine.yield(a + 1); return b * 2 end)
        add(coroutine.resume(co, 1))
        add(coroutine.resume(co, 5))
        add(coroutine.resume(co))
        local parts = {'return ', '4'}
        add(load(function() return table.remove(parts, 1) end)())
        add(load(function() error('unread', 0) end))
        got = table.concat(r, ' ')
    )lua"))
        << log.Text();
    EXPECT_EQ(GlobalString("got"), "true 3 x false boom false handled deep true 1 2 2 true 2 true 10 false "
                                   "cannot resume dead coroutine 4 nil unread");
    const struct {
        const char* call;
        const char* message;
    } errors[] = {
        {"pcall()", "bad argument #1 to 'pcall' (value expected)"},
        {"xpcall(print)", "bad argument #2 to 'xpcall' (value expected)"},
        {"coroutine.resume(1)", "bad argument #1 to 'resume' (coroutine expected)"},
        {"load(1)", "bad argument #1 to 'load' (function expected, got number)"},
    };
    for (const auto& entry : errors)
        EXPECT_NE(Error(entry.call).find(entry.message), std::string::npos)
            << entry.call << ": " << Error(entry.call);
}
