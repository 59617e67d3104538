#include "script/RequireScript.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/FileReader.h"
#include "script/ScriptExit.h"

namespace requirescript {

namespace {

const char kFolder[] = "Data\\Scripts\\";

// The registry key of the table of the files run so far, by lower-cased
// name; a file being run holds the mark below.
const char kLoadedKey = 0;
const char kRunningMark = 0;

bool IsPlainName(const char* name, std::size_t size)
{
    if (size == 0 || std::memchr(name, '\0', size))
        return false;
    for (std::size_t i = 0; i < size; ++i)
        if (name[i] == '/' || name[i] == '\\' || name[i] == ':')
            return false;
    return std::strstr(name, "..") == nullptr;
}

void PushLoadedTable(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kLoadedKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<char*>(&kLoadedKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// The file reader matches names whatever their case, so the table does
// too: "Race.lua" and "race.lua" are one file, run once.
void PushKey(lua_State* L, const char* name, std::size_t size)
{
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (std::size_t i = 0; i < size; ++i)
        luaL_addchar(&buffer, static_cast<char>(std::tolower(static_cast<unsigned char>(name[i]))));
    luaL_pushresult(&buffer);
}

// Pushes the file's compiled chunk, or the reason it has none; false then.
// Everything that owns memory here is gone before the caller may raise an
// error, which would skip its destructor.
bool PushChunk(lua_State* L, const char* path)
{
    CPFileReader reader(path, false);
    if (reader.Load() != S_OK) {
        lua_pushfstring(L, "RequireScript: the script %s cannot be read", path);
        return false;
    }
    const std::string chunkName = std::string("@") + path;
    return luaL_loadbuffer(L, reinterpret_cast<const char*>(reader.GetData()), reader.GetDataSize(),
                           chunkName.c_str()) == 0;
}

// Makes the error on top of the stack name the file: an error raised in
// a binding the file called carries no position of its own.
void NameFileInError(lua_State* L, const char* path)
{
    const char* message = lua_tostring(L, -1);
    if (!message) {
        lua_pushfstring(L, "%s failed with a %s value as its error", path, luaL_typename(L, -1));
        lua_remove(L, -2);
        return;
    }
    if (std::strstr(message, path))
        return;
    lua_pushfstring(L, "%s: %s", path, message);
    lua_remove(L, -2);
}

int Require(lua_State* L)
{
    std::size_t size = 0;
    const char* name = luaL_checklstring(L, 1, &size);
    if (!IsPlainName(name, size))
        return luaL_error(L, "RequireScript: \"%s\" is no file name of the folder %s", name, kFolder);
    lua_settop(L, 1);
    lua_pushfstring(L, "%s%s", kFolder, name); // 2: the path
    const char* path = lua_tostring(L, 2);
    PushLoadedTable(L);     // 3
    PushKey(L, name, size); // 4
    lua_pushvalue(L, 4);
    lua_rawget(L, 3);
    if (lua_touserdata(L, -1) == &kRunningMark)
        return luaL_error(
            L, "RequireScript: %s is required again while it runs (files that require each other)", path);
    if (!lua_isnil(L, -1))
        return 1;
    lua_pop(L, 1);

    if (!PushChunk(L, path)) {
        NameFileInError(L, path);
        return lua_error(L);
    }
    lua_pushvalue(L, 4);
    lua_pushlightuserdata(L, const_cast<char*>(&kRunningMark));
    lua_rawset(L, 3);
    if (lua_pcall(L, 0, 1, 0) != 0) {
        // The file's os.exit goes on its way as it came: nothing more runs.
        if (scriptexit::IsRequested(L))
            return lua_error(L);
        lua_pushvalue(L, 4);
        lua_pushnil(L);
        lua_rawset(L, 3);
        NameFileInError(L, path);
        return lua_error(L);
    }
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushboolean(L, 1);
    }
    lua_pushvalue(L, 4);
    lua_pushvalue(L, -2);
    lua_rawset(L, 3);
    return 1;
}

} // namespace

void Install(lua_State* L)
{
    lua_pushcfunction(L, Require);
    lua_setglobal(L, "RequireScript");
}

} // namespace requirescript
