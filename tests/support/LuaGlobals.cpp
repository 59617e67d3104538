/*
 * Reads Lua globals for tests. Each reader pushes the global, converts it, and pops exactly one
 * slot, so the stack is left as it was. A type mismatch records a non-fatal gtest failure and
 * returns a value that no real answer matches.
 */
#include "support/LuaGlobals.h"

#include <limits>

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

// Pushes the global and checks its type; false (a failure naming the
// global and what it held) when it is of another.
bool PushGlobalOf(lua_State* L, const char* name, int wanted)
{
    lua_getglobal(L, name);
    const int type = lua_type(L, -1);
    if (type == wanted)
        return true;
    // ADD_FAILURE is non-fatal: the test goes on and later checks still report.
    ADD_FAILURE() << "Lua global '" << name << "' is a " << lua_typename(L, type) << ", not a "
                  << lua_typename(L, wanted);
    return false;
}

} // namespace

double GlobalNumber(lua_State* L, const char* name)
{
    const double value =
        PushGlobalOf(L, name, LUA_TNUMBER) ? lua_tonumber(L, -1) : std::numeric_limits<double>::quiet_NaN();
    lua_pop(L, 1);
    return value;
}

std::string GlobalString(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    std::string value = "(not a string)";
    // lua_isstring also accepts numbers; lua_tostring then converts the slot in place, which is
    // harmless because it is popped next.
    if (lua_isstring(L, -1))
        value = lua_tostring(L, -1);
    else
        ADD_FAILURE() << "Lua global '" << name << "' is a " << luaL_typename(L, -1) << ", not a string";
    lua_pop(L, 1);
    return value;
}

bool GlobalBool(lua_State* L, const char* name)
{
    const bool value = PushGlobalOf(L, name, LUA_TBOOLEAN) && lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return value;
}

void* GlobalPointer(lua_State* L, const char* name)
{
    void* value = PushGlobalOf(L, name, LUA_TLIGHTUSERDATA) ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    return value;
}

int GlobalType(lua_State* L, const char* name)
{
    // Records no failure, so a test can check for nil on purpose.
    lua_getglobal(L, name);
    const int type = lua_type(L, -1);
    lua_pop(L, 1);
    return type;
}

std::string GlobalText(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    std::string text;
    // Booleans print as true or false; tables, functions and nil print as their type name.
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
        text = lua_tostring(L, -1);
    else if (lua_isboolean(L, -1))
        text = lua_toboolean(L, -1) ? "true" : "false";
    else
        text = luaL_typename(L, -1);
    lua_pop(L, 1);
    return text;
}
