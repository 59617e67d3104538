#pragma once

#include <string>

struct lua_State;

// Readers of the globals a test's script was meant to set. A global of
// another type (nil above all: the script never reached the line that sets
// it) is a test failure that names the global, never a quiet 0 or "": a
// test expecting 0 must not pass because nothing ran.

// NaN, which equals nothing, when the global is not a number.
double GlobalNumber(lua_State* L, const char* name);
// Strings and numbers (as Lua prints them); "(not a string)" otherwise.
std::string GlobalString(lua_State* L, const char* name);
// false when the global is not a boolean.
bool GlobalBool(lua_State* L, const char* name);
// A light userdata (an object handle); nullptr otherwise.
void* GlobalPointer(lua_State* L, const char* name);
// The global's Lua type (LUA_TNIL when unset), for tests that mean to check it.
int GlobalType(lua_State* L, const char* name);
// Any global as Lua's tostring would show it ("nil" when unset), for a
// failure message; it fails nothing itself.
std::string GlobalText(lua_State* L, const char* name);
