#pragma once

#include <lua.hpp>

// RequireScript(name) lets the game's scripts be written in several files:
// it runs the file Data\Scripts\<name> (from disk or a pack, read as the
// start script is) once in the same state and returns its first result,
// true when it returns none. Later calls with the same name, in any case,
// return that result again without running the file.
//
// Only a plain file name of that folder is taken: an empty name, one with
// a path separator, a drive colon or ".." is refused. A file that cannot
// be read, does not compile or fails raises a Lua error that names it; it
// is not counted as loaded, so a later call tries again. A file that comes
// back to itself through the files it requires, before it has returned,
// raises an error rather than seeing half of itself.
namespace requirescript {

// Registers RequireScript in the state's globals.
void Install(lua_State* L);

} // namespace requirescript
