/*
 * Lua bindings that read and write the game's progress. They cover counters in the game data, race
 * flags of the current level and a few global settings. Each binding fetches the game data or the
 * level anew on every call. The counter bindings share two helpers, each taking a pointer to a
 * CPGameData member, so one line binds one field. Without the object they need, readers push 0,
 * false or "", writers drop the value, and IsRaceStarted and ActivateAbilities return no results,
 * which the caller sees as nil.
 */
#include "script/ProgressBindings.h"

#include <string>

#include "Render/PRender.h"
#include "core/GameClock.h"
#include "core/GameSettings.h"
#include "game/GameData.h"
#include "game/Level.h"
#include "game/Player.h"
#include "script/ScriptArgs.h"
#include "script/ScriptImports.h"

namespace bind {

namespace {

// Returns the result count, so a binding can end with return PushInt(...).
int PushInt(lua_State* L, std::int32_t value)
{
    lua_pushnumber(L, value);
    return 1;
}

int PushBool(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

void PushText(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

// Stores the argument into a counter of the game data, when there is one.
int SetDataInt(lua_State* L, std::int32_t CPGameData::*field)
{
    // The field names the member touched: &CPGameData::points makes SetPoints write points.
    const std::int32_t value = LuaToInt(L, 1);
    if (CPGameData* data = ScriptServices().gameData)
        data->*field = value;
    return 0;
}

int GetDataInt(lua_State* L, std::int32_t CPGameData::*field)
{
    const CPGameData* data = ScriptServices().gameData;
    return PushInt(L, data ? data->*field : 0);
}

// dynamic_cast gives null when the level's player is not a CPPlayer; callers then push 0.
CPPlayer* LevelPlayer(const CPLevel& level) { return dynamic_cast<CPPlayer*>(level.GetPlayer()); }

} // namespace

int GetNumRacesPassed(lua_State* L) { return GetDataInt(L, &CPGameData::racesPassed); }
int SetNumRacesPassed(lua_State* L) { return SetDataInt(L, &CPGameData::racesPassed); }
int GetPoints(lua_State* L) { return GetDataInt(L, &CPGameData::points); }
int SetPoints(lua_State* L) { return SetDataInt(L, &CPGameData::points); }
// kills has no getter here; GetScore reads it back.
int SetKills(lua_State* L) { return SetDataInt(L, &CPGameData::kills); }
int GetRoundsNumber(lua_State* L) { return GetDataInt(L, &CPGameData::roundCount); }
int SetNumRounds(lua_State* L) { return SetDataInt(L, &CPGameData::roundCount); }
int GetCurrentRound(lua_State* L) { return GetDataInt(L, &CPGameData::currentRound); }

int SetPlaceToFinish(lua_State* L)
{
    const std::int32_t place = LuaToInt(L, 1);
    // Stored in the level's race rules, so the value is lost when no level is loaded.
    if (CPLevel* level = ScriptLevel())
        level->race.requiredPlace = place;
    return 0;
}

int SetPlayerType(lua_State* L)
{
    // lua_toboolean treats every value except nil and false as true, so a Lua 0 counts as human.
    const bool human = lua_toboolean(L, 1) != 0;
    if (CPGameData* data = ScriptServices().gameData)
        data->SetPlayerType(human);
    return 0;
}

int SetDifficulty(lua_State* L)
{
    // Written to the global settings rather than the game data, so it takes effect even without
    // game data.
    GetGameSettings().difficulty = LuaToInt(L, 1);
    return 0;
}

int GetDifficult(lua_State* L)
{
    const CPGameData* data = ScriptServices().gameData;
    // Pushed as the number 1 or 0, not as a boolean.
    return PushInt(L, data && data->difficult ? 1 : 0);
}

int GetAICount(lua_State* L)
{
    // Nothing is pushed: Lua hands back the value on top of the stack.
    if (lua_gettop(L) == 0)
        lua_pushcfunction(L, GetAICount);
    return 1;
}

// Two results: the player's abilities, then the game data's maximum. Each is 0 when its source is
// missing.
int ActivateAbilities(lua_State* L)
{
    const CPLevel* level = ScriptLevel();
    if (!level)
        return 0;
    const CPPlayer* player = LevelPlayer(*level);
    const CPGameData* data = ScriptServices().gameData;
    lua_pushnumber(L, player ? player->abilities : 0);
    lua_pushnumber(L, data ? data->maxAbilityCount : 0);
    return 2;
}

// Only the screen width is returned.
int GetCurrentResolution(lua_State* L) { return PushInt(L, GetGameSettings().screenWidth); }

int InitPlayer(lua_State*)
{
    if (CPGameData* data = ScriptServices().gameData)
        data->LoadPlayer();
    return 0;
}

int ClearGameData(lua_State*)
{
    if (CPGameData* data = ScriptServices().gameData)
        data->ClearGameData();
    return 0;
}

int ClearLevelTimers(lua_State*)
{
    CPGameData* data = ScriptServices().gameData;
    // Timers are cleared only while a level is loaded.
    if (data && ScriptLevel())
        data->ClearLevelTimers();
    return 0;
}

int SetLevelStarted(lua_State* L)
{
    const bool started = lua_toboolean(L, 1) != 0;
    if (CPGameData* data = ScriptServices().gameData)
        data->levelStarted = started;
    return 0;
}

int IsLevelStarted(lua_State* L)
{
    const CPGameData* data = ScriptServices().gameData;
    return PushBool(L, data && data->levelStarted);
}

int SetUpdateTime(lua_State* L)
{
    const bool running = lua_toboolean(L, 1) != 0;
    // This sets the flag that IsRaceStarted reads back.
    if (CPLevel* level = ScriptLevel())
        level->race.raceRunning = running;
    return 0;
}

int IsRaceStarted(lua_State* L)
{
    const CPLevel* level = ScriptLevel();
    if (!level)
        return 0;
    return PushBool(L, level->race.raceRunning);
}

int SetReversed(lua_State* L)
{
    const bool reversed = lua_toboolean(L, 1) != 0;
    if (CPLevel* level = ScriptLevel())
        level->race.reversed = reversed;
    return 0;
}

// A single race runs without checkpoint gates; a time race is the record
// run against the stored best.
int IsSingleMode(lua_State* L)
{
    const CPLevel* level = ScriptLevel();
    return PushBool(L, level && level->noCheckpoints);
}

int IsTimeMode(lua_State* L)
{
    const CPLevel* level = ScriptLevel();
    return PushBool(L, level && level->recordMode);
}

int SetDemoMode(lua_State* L)
{
    // Any value but nil or false stores 1.
    GetGameSettings().demo = lua_toboolean(L, 1) ? 1 : 0;
    return 0;
}

int IsWeather(lua_State* L) { return PushBool(L, GetGameSettings().weather != 0); }

int SetRoundTime(lua_State* L)
{
    const float time = LuaToFloat(L, 1);
    if (CPGameData* data = ScriptServices().gameData)
        data->SetRoundTime(time);
    return 0;
}

int GetRoundTime(lua_State* L)
{
    const CPGameData* data = ScriptServices().gameData;
    lua_pushnumber(L, data ? data->GetRoundTime() : 0.0f);
    return 1;
}

int GetFullTime(lua_State* L)
{
    // This is the game clock's total time, not the round time kept in the game data.
    lua_pushnumber(L, GetGameClock().gameTime);
    return 1;
}

int InitWarning(lua_State* L)
{
    const std::int32_t percent = LuaToInt(L, 1);
    // The percentage is passed to the renderer's loading screen unchanged.
    if (CPRender* render = ScriptServices().render)
        render->ShowLoadingScreen(percent);
    return 0;
}

int ChangeCheckpointPosition(lua_State* L)
{
    // The two arguments give x and y; z is always 0.
    const Vector3 position{LuaToFloat(L, 1), LuaToFloat(L, 2), 0.0f};
    const CPLevel* level = ScriptLevel();
    // As<CPGameObject> gives null when no checkpoint is shown or it is not a game object.
    auto* checkpoint = level ? level->shownCheckpoint.As<CPGameObject>() : nullptr;
    if (!checkpoint)
        return 0;
    checkpoint->SetPosition(position);
    // Called after SetPosition so the bounds match the new position.
    checkpoint->UpdateBounds();
    return 0;
}

int SetPlayerName(lua_State* L)
{
    const std::string name = LuaToText(L, 1);
    if (CPGameData* data = ScriptServices().gameData)
        data->playerName = name;
    return 0;
}

int GetPlayerName(lua_State* L)
{
    // Given any argument, the binding returns the name of that car's player, or "" when the
    // argument is not a player. With no argument, it returns the stored player name.
    if (lua_gettop(L) >= 1) {
        CPObjectPtr car(LuaToObjectAs<CPPlayer>(L, 1));
        const auto* player = car.As<CPPlayer>();
        PushText(L, player ? player->GetName() : std::string());
        return 1;
    }
    const CPGameData* data = ScriptServices().gameData;
    PushText(L, data ? data->playerName : std::string());
    return 1;
}

int GetProfileName(lua_State* L)
{
    const CPGameData* data = ScriptServices().gameData;
    PushText(L, data ? data->profileName : std::string());
    return 1;
}

} // namespace bind
