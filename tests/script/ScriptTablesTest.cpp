#include <algorithm>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "game/Level.h"
#include "interface/Interface.h"
#include "platform/RecordingShell.h"
#include "script/ScriptTables.h"
#include "platform/System.h"

namespace {

// Every name the scripts may call, table by table in table order.
const std::vector<std::string> kGameNames = {
    "SetPlayerName",
    "ChangeGameCamera",
    "GetPlayerName",
    "PlayerApplyImpulse",
    "PlayerNitro",
    "SetTemp",
    "SetFOV",
    "GetPlayerSpeed",
    "SetMotionBlur",
    "SetCamera",
    "SetKills",
    "GetAICount",
    "InitPlayer",
    "Shot",
    "GetEnemyData",
    "StopScript",
    "CrossPlayerRay",
    "ClearTimer",
    "SetActions",
    "PlaySpecialSound3D",
    "PlaySpecialSound",
    "UpdateInterface",
    "CreateInterface",
    "ActivateInterface",
    "DeactivateInterface",
    "SetDefaultCamera",
    "InitLevel",
    "StartLevel",
    "StopLevel",
    "DeleteLevel",
    "SetCameraPos",
    "SetCameraZAngle",
    "SetCarParams",
    "SetWeaponPos",
    "CrossInterfaceRay",
    "GetWeaponInfo",
    "GetMineInfo",
    "GetSuperWeaponInfo",
    "GetBumperInfo",
    "GetEquipmentInfo",
    "GetArmorInfo",
    "GetEngineInfo",
    "GetWeaponNames",
    "GetMineNames",
    "GetSuperWeaponNames",
    "GetBumperNames",
    "GetEquipmentNames",
    "GetArmorNames",
    "GetEngineNames",
    "SetWindowVisible",
    "SetWindowPosition",
    "GetWindowPosition",
    "SetText",
    "SetTextString",
    "SaveLog",
    "GetCarInfo",
    "SetCarInfo",
    "SetMoney",
    "GetMoney",
    "IsValidGameDataName",
    "AddEnemy",
    "GetPlayerPosition",
    "GetPositionForEnemy",
    "GetEnemyType",
    "LoadMissionInfo",
    "GetCheckPointInfo",
    "IsEnemySourceNear",
    "GetCheckPointsCount",
    "UpdateInterfaceBuffers",
    "SetLevelTime",
    "SetBonus",
    "CommitCarSettings",
    "SmartBomb",
    "SetWindowPositionShop",
    "StopSounds",
    "PlayMusicNoLoop",
    "GetSoundVolume",
    "SetSoundVolume",
    "GetMusicVolume",
    "SetMusicVolume",
    "GetMouse",
    "SetMouse",
    "GetBrightness",
    "SetBrightness",
    "GetMusicName",
    "GetActionNames",
    "SetAssignKey",
    "SetAction",
    "GetCurrentMission",
    "SetCurrentMission",
    "SaveGame",
    "LoadGame",
    "GetSaves",
    "DeleteSave",
    "ChangeCheckpointPosition",
    "AutoSetting",
    "GetCurrentResolution",
    "DumpAIInfo",
    "SetDifficulty",
    "GetDifficult",
    "GetActiveCar",
    "ActivateAbilities",
    "SetPlayersPanel",
    "NewPlayer",
    "IMenuRight",
    "IMenuLeft",
    "GetRoundsNumber",
    "GetCurrentRound",
    "SetNumRounds",
    "SetEditBoxText",
    "EditBoxTextLength",
    "EditBoxProcessKey",
    "GetEditBoxText",
    "UpdateRoundsTime",
    "GetTime",
    "CreateArrow",
    "DrawArrow",
    "GetAIPositions",
    "SaveActions",
    "LoadActions",
    "SetPosition",
    "GetPosition",
    "SetRotation",
    "GetBBoxInfo",
    "Explosion",
    "GetLevelSize",
    "CheckVisible",
    "SetFont",
    "SetFontString",
    "DeselectCurrentButton",
    "GetCameraPositions",
    "GetCameraZAngle",
    "IsPlayerMoveForward",
    "GetLight",
    "SetLight",
    "SilentActivateInterface",
    "GetPlayerSplineAngle",
    "SetProfileName",
    "GetProfileName",
    "UpdateSoundPosition",
    "GetSplineLinePoint",
    "GetSplineLineCount",
    "AddBonus",
    "EraseBonus",
    "GetBonusList",
    "GetClosestLineCenter",
    "DirectionalExplosion",
    "StartLighting",
    "UpdateTrasser",
    "DrawLine",
    "StopPlayerCar",
    "GetPlayerDirection",
    "GetPlayerMass",
    "SetAbilitiesCount",
    "LockPlayers",
    "LockPlayer",
    "CheckIntersection",
    "ThrowPlayer",
    "GetNearestSollaryPlayer",
    "GetNearestCorvanePlayer",
    "ApplyImpulse",
    "GetBonusesCount",
    "ClearBonuses",
    "ClearLevelTimers",
    "SetUpdateTime",
    "SetPlayerType",
    "GetNumRacesPassed",
    "SetNumRacesPassed",
    "ClearGameData",
    "GetRecords",
    "GetCurrentRace",
    "SetCurrentRace",
    "CheckPlayerRecords",
    "SaveScore",
    "SetRoundTime",
    "GetRoundTime",
    "SetWindowSize",
    "GetPlayerDamage",
    "GetAIDamage",
    "SetMaxAbilityCount",
    "GetPlayerMana",
    "SetPlayerMana",
    "Clone",
    "IsPlayerDead",
    "GetHelthBarCoord",
    "SetLevelStarted",
    "SetLensFlare",
    "SetTimeBonus",
    "GetFullTime",
    "Pup",
    "Pdown",
    "Pleft",
    "Pright",
    "GetObjectSpeed",
    "StopSpecialSound",
    "IsSpecialSoundPlaying",
    "IsRaceStarted",
    "IsWeather",
    "IsLightLeft",
    "IsDarkLeft",
    "GetTemp",
    "IsPlayerMovingBackwards",
    "SetLevelTransportCount",
    "StopPlayingMusic",
    "IsDead",
    "UpdateActions",
    "IsInGloom",
    "IsDamageMsg",
    "GetPlayerSlide",
    "InitWarning",
    "GetNitro",
    "IsNitro",
    "SetReversed",
    "IsLevelStarted",
    "SetPlaceToFinish",
    "GetTimeBest",
    "GetCheckpointTime",
    "GetPoints",
    "SetPoints",
    "GetTextPosition",
    "SetTextPosition",
    "IsSingleMode",
    "IsFileExists",
    "GetTextureSize",
    "GoURL",
    "IsTimeMode",
    "GetBestTimeAttack",
    "GetTimeAttack",
    "GoURLlink",
    "SetDemoMode",
};

// GetWindowPosition also appears in kGameNames. The globals test below registers this table last,
// so it expects the global GetWindowPosition to be this table's function.
const std::vector<std::string> kHudNames = {
    "SetRadialBlur",
    "SetCameraPlayer",
    "SetBrake",
    "AddScore",
    "GetScore",
    "IsInTable",
    "SetScoreLine",
    "GetScoreLine",
    "PlayerShot",
    "Jump",
    "SetCursor",
    "EngineState",
    "GetCursor",
    "PlayVideo",
    "PlayVideoNoSound",
    "PlayVideo1",
    "StopVideo",
    "StopVideo1",
    "UpdateScore",
    "UpdateTime",
    "ShowCheckPoint",
    "KillPlayer",
    "DamagePlayer",
    "SetShot",
    "SetMineShot",
    "IsRigid",
    "StartAnimation",
    "FindObject",
    "SetCurrentWeapon",
    "SetPrevWeapon",
    "SetNextWeapon",
    "GetRealCarInfo",
    "GetWindowPosition",
    "InitGameInterface",
    "UpdateGameInterface",
    "StopGlobalTimer",
    "StartGlobalTimer",
    "ClearGlobalTimer",
    "SetDifficult",
    "GetDifficulty",
    "SetObjectVisible",
    "ActivateAbilitiesAI",
    "GetPlayerSpeedAI",
    "PlayerNitroAI",
    "SetAbilitiesCountAI",
    "GetPlayerDirectionAI",
    "SetLightCoeff",
    "GetCameraPlayer",
    "Spawn",
    "GetFov1",
    "GetFov2",
};

// These names hold the command and pointer functions that the script host tests call, such as
// SetNextCommand, GetCurrentCommand and StringToPointer.
const std::vector<std::string> kEngineCoreNames = {
    "GetDeltaTime",
    "AddRef",
    "DumpObjects",
    "Release",
    "SendCommandByName",
    "SendCommandByObject",
    "SendCommandByCategory",
    "SetNextCommand",
    "GetCurrentCommand",
    "GetCurrentParams",
    "PointerToString",
    "StringToPointer",
    "SetPTransformation",
    "CheckString",
    "GetChildObject",
    "SetVisible",
    "SetCollision",
    "SplitString",
    "LoadRenderObject",
    "DrawDynamicObject",
    "SetAnimation",
    "GetParentObject",
    "ActivateObject",
    "DeactivateObject",
    "SetFade",
    "LockButton",
    "UnlockButton",
    "KillAllTasks",
    "ToInt",
    "PlayMusic",
};

// Reads entries until the first one whose name is null. A table whose first entry is already null
// gives an empty vector. An entry with a null function is reported but still counted, so the order
// comparison goes on past it.
std::vector<std::string> TableNames(const luaL_Reg* table)
{
    std::vector<std::string> names;
    for (; table->name; ++table) {
        EXPECT_NE(table->func, nullptr) << table->name;
        names.push_back(table->name);
    }
    return names;
}

} // namespace

// The sizes add up as 230 + 51 + 30 = 311 entries. Merging the lists into one set leaves 310, so
// exactly one name repeats.
TEST(ScriptTables, NameListsHoldTheTablesSizes)
{
    // 311 entries under 310 names: GetWindowPosition stands in two tables.
    EXPECT_EQ(kGameNames.size(), 230u);
    EXPECT_EQ(kHudNames.size(), 51u);
    EXPECT_EQ(kEngineCoreNames.size(), 30u);
    std::set<std::string> all(kGameNames.begin(), kGameNames.end());
    all.insert(kHudNames.begin(), kHudNames.end());
    all.insert(kEngineCoreNames.begin(), kEngineCoreNames.end());
    // If a name were added twice within one list, this set count would fall below 310 and the test
    // would fail, even when the three size checks pass.
    EXPECT_EQ(all.size(), 310u);
}

TEST(ScriptTables, EachTableHoldsAllItsNamesInTableOrderEndedByANullEntry)
{
    struct Case {
        const char* table;
        const luaL_Reg* entries;
        const std::vector<std::string>* names;
    } cases[] = {
        {"engine core", GetEngineCoreTable(), &kEngineCoreNames},
        {"game", GetGameTable(), &kGameNames},
        {"heads-up display", GetHudTable(), &kHudNames},
    };
    // Comparing whole vectors checks count and order together. A missing, extra or swapped entry
    // at any position fails the case that names the table.
    for (const Case& c : cases) {
        EXPECT_EQ(TableNames(c.entries), *c.names) << c.table;
    }
}

TEST_F(ScriptTest, EveryEntryIsAGlobalFunctionAndSharedFunctionsStayShared)
{
    // A name in two tables is the function of the table registered last.
    std::map<std::string, lua_CFunction> registered;
    // The loop goes in the order engine core, game, heads-up display. A later assignment replaces
    // an earlier one, so the map ends up holding the last table's function for a shared name.
    for (const luaL_Reg* table : {GetEngineCoreTable(), GetGameTable(), GetHudTable()})
        for (const luaL_Reg* entry = table; entry->name; ++entry)
            registered[entry->name] = entry->func;
    for (const auto& [name, func] : registered) {
        lua_getglobal(L, name.c_str());
        // lua_tocfunction gives null for a global that is missing or is not a C function. Either
        // way the result differs from the table's non-null function, so the check fails.
        EXPECT_EQ(lua_tocfunction(L, -1), func) << name;
        lua_pop(L, 1);
    }
    // Each pair names two globals that must be the very same C function. One function bound to two
    // names lets several names share one behaviour, such as doing nothing.
    const char* same[][2] = {
        {"DeactivateInterface", "DeactivateObject"},
        {"ClearTimer", "ClearGlobalTimer"},
        {"SetBrightness", "DumpAIInfo"},
        {"SetBrightness", "CreateArrow"},
        {"SetBrightness", "DrawArrow"},
        {"GetCurrentMission", "GetCurrentRace"},
        {"SetCurrentMission", "SetCurrentRace"},
    };
    for (const auto& pair : same) {
        lua_getglobal(L, pair[0]);
        lua_getglobal(L, pair[1]);
        // If both globals were missing, both lookups would give null and the equality below would
        // pass. This check rules that out.
        EXPECT_NE(lua_tocfunction(L, -1), nullptr) << pair[1];
        EXPECT_EQ(lua_tocfunction(L, -1), lua_tocfunction(L, -2)) << pair[0] << " / " << pair[1];
        lua_pop(L, 2);
    }
}

TEST_F(ScriptTest, FunctionsWithNothingToDoTakeAnyArgumentsAndAnswerNothing)
{
    // select('#', ...) counts returned values, nils included. A total of 0 means each of the six
    // calls returned no values at all, not nil.
    ASSERT_TRUE(Run("n = select('#', SetBrightness(1, 'x', nil)) + select('#', DumpAIInfo()) +"
                    "    select('#', CreateArrow({})) + select('#', DrawArrow(true, 2)) +"
                    "    select('#', DumpObjects(5)) + select('#', SaveLog('anything'))"))
        << log.Text();
    // Six calls each returning nothing sum to 0. A single nil returned anywhere would make the
    // total at least 1.
    EXPECT_EQ(GlobalNumber("n"), 0.0);
}

namespace {

// Argument lists a careless script might pass.
const char* const kBadArguments[] = {
    "",
    "nil, nil, nil, nil",
    "'x', 'y', 'z', 'w', 'v', 'u'",
    "0/0, 1e300, -1e300, math.huge, -math.huge, 0/0, 0/0",
    "{}, true, false, print, {}, {}",
    "StringToPointer('0'), StringToPointer('0'), 1, 2, 3, 4",
};

} // namespace

TEST_F(ScriptTest, EveryNameIsRegisteredAndSurvivesBadArguments)
{
    ScratchFolder folder;
    folder.UseAsDataRoot();
    platform::RecordingShell shell;
    platform::HookOverride<&platform::System::shell> installedShell(&shell);
    // This copy is taken before any name runs. At the end, every screen still listed must appear
    // in it.
    const std::list<CPInterface*> screensBefore = CPInterface::GetInterfaceList();
    std::set<std::string> all(kGameNames.begin(), kGameNames.end());
    all.insert(kHudNames.begin(), kHudNames.end());
    all.insert(kEngineCoreNames.begin(), kEngineCoreNames.end());

    for (const std::string& name : all) {
        lua_getglobal(L, name.c_str());
        // A missing name is reported and skipped, so one gap does not stop the remaining names
        // from being tried.
        const bool registered = lua_iscfunction(L, -1) != 0;
        lua_pop(L, 1);
        EXPECT_TRUE(registered) << name << " is missing";
        if (!registered)
            continue;
        for (const char* arguments : kBadArguments) {
            const std::string code = "return pcall(" + name + ", " + arguments + ")";
            // With an empty argument list, the joined form would read "pcall(Name, )", which does
            // not compile. The bare call is used instead.
            const std::string call = std::string(arguments).empty() ? "return pcall(" + name + ")" : code;
            ASSERT_EQ(luaL_loadstring(L, call.c_str()), 0) << call;
            // The inner pcall catches ordinary Lua errors, whatever the function does with bad
            // arguments. The outer call fails only for an error that gets past pcall, like the one
            // os.exit raises.
            EXPECT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0) << call;
            // Clearing the stack drops pcall's results. Otherwise they would pile up over every
            // name times six argument lists.
            lua_settop(L, 0);
        }
    }
    // Screens made from the careless names belong to the script host: it
    // deletes them as it closes. A level the careless names made owns its
    // lens-flare screen, so it goes first.
    host.reset();
    // Deleting a null pointer does nothing, so this holds when no careless call made a level.
    delete GetCurrentLevel();
    // A screen that is in the list now but was not there before the calls outlived its owner, and
    // it fails the check.
    for (CPInterface* screen : CPInterface::GetInterfaceList())
        EXPECT_NE(std::find(screensBefore.begin(), screensBefore.end(), screen), screensBefore.end());
}
