#pragma once

#include <lua.hpp>

// Opens the standard libraries the game's scripts are written against in
// the state: base with the coroutine functions, table, string, math, io and
// os. Left out is what reaches past the engine's bindings: the debug
// library (a script could bring the engine down through it) and the package
// library (native code).
//
// Nor can a script give anything a finalizer of its own: Lua runs a
// userdata's __gc function with the debug hooks off, out of reach of the
// step budget, and once more when the state closes, so an endless loop in
// one would hang the game for good. A script gets no newproxy, and the
// file handles' shared metatable is sealed (getmetatable of a handle gives
// false, and a handle's methods are a table of their own rather than the
// metatable itself).
void OpenScriptLibraries(lua_State* L);
