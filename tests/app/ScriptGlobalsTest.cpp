// The sample's scripts keep their state in locals and in the `game` table:
// a global they set while the game runs is a misspelt or undeclared local
// (a flag reset as a stray global leaves the real one stale). Once the
// scripts have loaded, every new global is recorded as it is set, through
// the whole recorded game and the README's race.
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "support/SampleHost.h"

#include "app/GameHost.h"
#include "script/ScriptHost.h"

namespace {

// The globals set after the watch began, by name, in the registry.
constexpr const char* kSetKey = "ScriptGlobalsTest.set";

// __newindex of the globals' table: records the name, then sets it.
int RecordNewGlobal(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kSetKey);
    lua_pushvalue(L, 2);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    lua_rawset(L, 1);
    return 0;
}

void WatchNewGlobals(lua_State* L)
{
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kSetKey);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_newtable(L);
    lua_pushcfunction(L, RecordNewGlobal);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

std::set<std::string> NewGlobals(lua_State* L)
{
    std::set<std::string> names;
    lua_getfield(L, LUA_REGISTRYINDEX, kSetKey);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        lua_pop(L, 1);
        names.insert(lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(a key not a string)");
    }
    lua_pop(L, 1);
    return names;
}

std::string Joined(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += " " + name;
    return text;
}

struct Recording {
    const char* input;
    bool wholeGame; // played to the scripts' exit, or to the race's end
};

class ScriptGlobals : public SampleHostTest, public ::testing::WithParamInterface<Recording> {};

TEST_P(ScriptGlobals, NoScriptSetsAStrayGlobalWhileTheGamePlays)
{
    GameHost::Options options = FrameOptions();
    options.wholeGame = GetParam().wholeGame;
    std::string error;
    ASSERT_TRUE(options.input.Load(std::string(RS_SOURCE_DIR) + "/scripts/" + GetParam().input, error))
        << error;
    testing::internal::CaptureStdout();
    MakeHost(options);
    ASSERT_TRUE(Frames(1));
    lua_State* L = host->GetScriptHost().GetState();
    ASSERT_NE(L, nullptr);
    WatchNewGlobals(L);
    constexpr int kMostFrames = 4 * GameHost::kGameFrames;
    int frame = 0;
    while (frame < kMostFrames && Frames(1))
        ++frame;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_LT(frame, kMostFrames) << "the game did not end\n" << out;
    EXPECT_EQ(Joined(NewGlobals(L)), "") << "globals set while the game played";
}

INSTANTIATE_TEST_SUITE_P(RecordedGames, ScriptGlobals,
                         ::testing::Values(Recording{"sample-game.input", true},
                                           Recording{"sample-race.input", false}),
                         [](const ::testing::TestParamInfo<Recording>& info) {
                             return std::string(info.param.wholeGame ? "WholeGame" : "OneRace");
                         });

} // namespace
