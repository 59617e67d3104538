#include "script/SaveBindings.h"

#include <string>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/Log.h"
#include "game/GameData.h"
#include "script/ScriptArgs.h"
#include "script/ScriptImports.h"

namespace bind {

namespace {

const char* const kSavesFolder = "data\\saves\\";

// The profile name stored in a slot, or "" for a free slot. A file too
// short for its profile name shows as "" too, and is logged: loading it
// would be refused.
std::string ReadSlotProfile(std::int32_t slot)
{
    const std::string fileName = CPGameData::SaveFileName(slot);
    // A free slot has no file, or an empty one: nothing to report.
    CPFileReader reader(kSavesFolder + fileName, false);
    if (reader.LoadIfPresent() != S_OK || reader.GetDataSize() == 0)
        return "";
    std::string profile = reader.ReadString();
    if (reader.HasReadError())
        LogLine("GetSaves: " + fileName + " ends inside its profile name; the slot shows none");
    return profile;
}

CPGameData* GameDataFor(const char* function)
{
    CPGameData* data = ScriptServices().gameData;
    if (!data)
        LogLine(std::string(function) + ": there is no game data");
    return data;
}

} // namespace

int SaveGame(lua_State* L)
{
    CPGameData* data = GameDataFor("SaveGame");
    lua_pushboolean(L, data && data->SaveGame());
    return 1;
}

int LoadGame(lua_State* L)
{
    const std::string fileName = LuaToText(L, 1);
    CPGameData* data = GameDataFor("LoadGame");
    lua_pushboolean(L, data && data->LoadSave(fileName));
    return 1;
}

int GetSaves(lua_State* L)
{
    // The table takes the second place whatever was passed.
    lua_settop(L, 0);
    lua_pushnumber(L, CPGameData::kSaveSlotCount);
    lua_newtable(L);
    for (std::int32_t slot = 0; slot < CPGameData::kSaveSlotCount; ++slot) {
        const std::string profile = ReadSlotProfile(slot);
        lua_pushnumber(L, slot + 1);
        lua_pushlstring(L, profile.data(), profile.size());
        lua_settable(L, 2);
    }
    return 2;
}

int DeleteSave(lua_State* L)
{
    const std::string fileName = LuaToText(L, 1);
    if (!CPGameData::IsSaveFileName(fileName)) {
        LogLine("DeleteSave: refused the file name \"" + fileName + "\"");
        lua_pushboolean(L, false);
        return 1;
    }
    // An empty file marks the slot free.
    lua_pushboolean(L, CPFileWriter(kSavesFolder + fileName, false).Save() == S_OK);
    return 1;
}

int NewPlayer(lua_State* L)
{
    const std::string name = LuaToText(L, 1);
    CPGameData* data = GameDataFor("NewPlayer");
    if (!data) {
        lua_pushboolean(L, false);
        return 1;
    }
    data->playerName = name;
    // Into the profile's own slot, as SaveGame chooses it: always writing
    // slot 0 would put this profile over whichever one is kept there.
    lua_pushboolean(L, data->SaveGame());
    return 1;
}

int SetProfileName(lua_State* L)
{
    const std::string name = LuaToText(L, 1);
    if (CPGameData* data = GameDataFor("SetProfileName"))
        data->SetProfile(name);
    return 0;
}

} // namespace bind
