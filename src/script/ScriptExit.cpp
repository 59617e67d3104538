#include "script/ScriptExit.h"

#include <climits>
#include <string>

#include "core/Log.h"
#include "platform/Dialog.h"
#include "script/StepBudget.h"

namespace scriptexit {

namespace {

// The registry key under which a state that is exiting keeps true; its
// address is also the error value the exit raises.
const char kExitKey = 0;

int RaiseExit(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kExitKey));
    return lua_error(L);
}

int ExitStatus(lua_State* L)
{
    const int type = lua_type(L, 1);
    if (type == LUA_TNONE || type == LUA_TNIL)
        return 0;
    if (type == LUA_TBOOLEAN)
        return lua_toboolean(L, 1) ? 0 : 1;
    if (lua_isnumber(L, 1)) {
        const lua_Number value = lua_tonumber(L, 1);
        if (value >= INT_MIN && value <= INT_MAX)
            return static_cast<int>(value);
    }
    LogLine(std::string("os.exit: a ") + luaL_typename(L, 1) +
            " that is no exit status; the game exits with 1");
    return 1;
}

int Exit(lua_State* L)
{
    if (!IsRequested(L)) {
        const int status = ExitStatus(L);
        LogLine("The scripts asked the game to exit with status " + std::to_string(status));
        lua_pushlightuserdata(L, const_cast<char*>(&kExitKey));
        lua_pushboolean(L, 1);
        lua_rawset(L, LUA_REGISTRYINDEX);
        stepbudget::Close(L);
        platform::PostQuit(status);
    }
    return RaiseExit(L);
}

// pcall(f, ...), which lets the exit through.
int ProtectedCall(lua_State* L)
{
    luaL_checkany(L, 1);
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    if (status != 0 && IsRequested(L))
        return RaiseExit(L);
    lua_pushboolean(L, status == 0);
    lua_insert(L, 1);
    return lua_gettop(L);
}

// The script's handler (the upvalue) for every error but the exit.
int HandleError(lua_State* L)
{
    if (IsRequested(L))
        return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// xpcall(f, handler), which lets the exit through.
int ProtectedCallWithHandler(lua_State* L)
{
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_pushcclosure(L, HandleError, 1);
    lua_insert(L, 1);
    const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    if (status != 0 && IsRequested(L))
        return RaiseExit(L);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    return lua_gettop(L);
}

// Calls the standard function (the upvalue) with the arguments, and lets
// an exit that it caught go on.
int CallStandard(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    if (IsRequested(L))
        return RaiseExit(L);
    return lua_gettop(L);
}

// coroutine.resume: an exit inside the coroutine goes on to the resumer.
// The argument is checked here, where the error can name the function.
int Resume(lua_State* L)
{
    luaL_argcheck(L, lua_type(L, 1) == LUA_TTHREAD, 1, "coroutine expected");
    return CallStandard(L);
}

// load(reader): an exit in the reader goes on past the parser's own catch.
int Load(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    return CallStandard(L);
}

// Sets table[name] = function, the table at the top of the stack; with the
// table's old function as the one upvalue when `wrapsOld`.
void Replace(lua_State* L, const char* name, lua_CFunction function, bool wrapsOld)
{
    if (!lua_istable(L, -1))
        return;
    if (wrapsOld) {
        lua_getfield(L, -1, name);
        lua_pushcclosure(L, function, 1);
    } else {
        lua_pushcfunction(L, function);
    }
    lua_setfield(L, -2, name);
}

} // namespace

void Install(lua_State* L)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    Replace(L, "pcall", ProtectedCall, false);
    Replace(L, "xpcall", ProtectedCallWithHandler, false);
    Replace(L, "load", Load, true);
    lua_getfield(L, -1, "os");
    Replace(L, "exit", Exit, false);
    lua_pop(L, 1);
    lua_getfield(L, -1, "coroutine");
    Replace(L, "resume", Resume, true);
    lua_pop(L, 2);
}

bool IsRequested(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kExitKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool requested = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return requested;
}

} // namespace scriptexit
