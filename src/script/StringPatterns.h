#pragma once

#include <lua.hpp>

// The string library's pattern functions as the scripts get them:
// string.find, string.match, string.gmatch (and its old name gfind, where
// the library has it) and string.gsub, with Lua 5.1's behaviour, over
// BoundedPattern. A pattern that would take too long or nest too deep
// raises "pattern too complex for string.<name>" like any script error,
// and the steps every call takes are charged to the run's step budget, so
// that a loop of costly matches is stopped as a loop of instructions is.
namespace stringpatterns {

// Replaces the four functions in the state's string table, which is also
// what strings index as methods ("x"):find. Call it once the string
// library is open; without a string table it does nothing.
void Install(lua_State* L);

} // namespace stringpatterns
