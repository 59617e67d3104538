// The sample's scripts keep their state in locals and in the `game` table:
// a global they set while the game runs is a misspelt or undeclared local
// (a flag reset as a stray global leaves the real one stale). Once the
// scripts have loaded, every new global is recorded as it is set, through
// the README's recorded game and race and every playthrough in
// scripts/play, each played as far as its own run goes.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "support/SampleHost.h"
#include "support/SourcePaths.h"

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
    std::string input; // under scripts/
    bool wholeGame;    // played to the scripts' exit, or to the race's end
};

// The test's name shows the recording, not the parameter's bytes.
void PrintTo(const Recording& recording, std::ostream* out) { *out << recording.input; }

// The README's two recordings, and every playthrough of scripts/play.
std::vector<Recording> Recordings()
{
    std::vector<Recording> recordings = {{"sample-game.input", true}, {"sample-race.input", false}};
    std::vector<std::string> plays;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(RS_SOURCE_DIR) + "/scripts/play", error))
        if (entry.path().extension() == ".input")
            plays.push_back("play/" + entry.path().filename().string());
    std::sort(plays.begin(), plays.end());
    for (const std::string& play : plays)
        recordings.push_back({play, true});
    return recordings;
}

// The options line a playthrough may start with ("# options: ..."): which
// of the autopilot and the whole game it asks for, and how many frames it
// runs. Without one it is played as the whole game with the autopilot.
struct GivenOptions {
    bool autopilot = true;
    bool wholeGame = true;
    int frames = -1; // --frames N; -1 when not given
};

GivenOptions OptionsOf(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("# options:", 0) != 0)
            continue;
        GivenOptions given{line.find("--autopilot") != std::string::npos,
                           line.find("--whole-game") != std::string::npos};
        const std::size_t at = line.find("--frames ");
        if (at != std::string::npos)
            given.frames = std::atoi(line.c_str() + at + 9);
        return given;
    }
    return {};
}

// Game time a whole game plays on after its input's last event, as
// scripts/coverage.sh plays it: what that input brought about (a screen
// opened, a race started) runs its scripts for a while. Further on the game
// runs by itself, which the README's recorded game covers.
constexpr int kSettleFrames = 600;

// Frames a recording is played for, counted from the host's start: the
// frames its options line gives; else a whole game's last input and the
// settle, or a single race to its end (the race's frames past the last
// input at most).
int FramesToPlay(const GameHost::Options& options, int givenFrames)
{
    if (givenFrames >= 0)
        return givenFrames;
    const int last = options.input.GetEvents().empty() ? 0 : options.input.GetEvents().back().frame;
    if (options.wholeGame)
        return last + kSettleFrames;
    return std::min(last + GameHost::kRaceFrames, GameHost::kGameFrames);
}

class ScriptGlobals : public SampleHostTest, public ::testing::WithParamInterface<Recording> {};

TEST_P(ScriptGlobals, NoScriptSetsAStrayGlobalWhileTheGamePlays)
{
    const std::string path = std::string(RS_SOURCE_DIR) + "/scripts/" + GetParam().input;
    GameHost::Options options = FrameOptions();
    options.wholeGame = GetParam().wholeGame;
    int givenFrames = -1;
    if (GetParam().input.rfind("play/", 0) == 0) {
        const GivenOptions given = OptionsOf(path);
        options.autopilot = given.autopilot;
        options.wholeGame = given.wholeGame;
        givenFrames = given.frames;
    }
    std::string error;
    ASSERT_TRUE(options.input.Load(path, error)) << error;
    testing::internal::CaptureStdout();
    MakeHost(options);
    ASSERT_TRUE(Frames(1));
    lua_State* L = host->GetScriptHost().GetState();
    ASSERT_NE(L, nullptr);
    WatchNewGlobals(L);
    // A quit, or a single race's end, ends it sooner.
    const int most = FramesToPlay(options, givenFrames);
    for (int frame = 1; frame < most && Frames(1); ++frame) {
    }
    testing::internal::GetCapturedStdout(); // the game's lines, not this test's
    EXPECT_EQ(Joined(NewGlobals(L)), "") << "globals set while the game played";
}

INSTANTIATE_TEST_SUITE_P(RecordedGames, ScriptGlobals, ::testing::ValuesIn(Recordings()),
                         [](const ::testing::TestParamInfo<Recording>& info) {
                             std::string name;
                             for (char c : info.param.input.substr(0, info.param.input.find('.')))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
