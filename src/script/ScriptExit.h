#pragma once

#include <lua.hpp>

// os.exit of the game's scripts. The C library's exit would stop the game
// mid-frame with its files half written, so a script's os.exit instead
// posts the quit message with its status, as closing the game's window
// does: the frame ends, everything is torn down in order and the program
// ends with that status. The status is os.exit's number (the shell sees
// it as it would from the C library's exit), 0 for none or true, 1 for
// false and 1, logged, for anything else.
//
// Nothing of the scripts runs after the call: it raises an error that no
// script can catch (pcall, xpcall, coroutine.resume and load's reader pass
// it on, and an xpcall's handler is not called for it) up to the run the
// engine started, which ends quietly, and no script object steps on the
// state after it.
namespace scriptexit {

// Puts os.exit and the catching functions above in place of the standard
// ones; after the libraries are open and the step budget is installed.
void Install(lua_State* L);
// Whether a script on the state has asked the game to exit; every error
// raised on the state from then on is that request on its way out.
bool IsRequested(lua_State* L);

} // namespace scriptexit
