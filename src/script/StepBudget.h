#pragma once

#include <string>

#include <lua.hpp>

// Bounds how long script code may hold the game. Every run that the engine
// starts (the start script, a script object's step) gets a fresh budget of
// instructions; a count hook charges the instructions as they run and,
// once the budget is spent, raises an error in the script, which ends the
// run like any other script error.
//
// The script objects' steps of one frame also share a frame's budget, so
// that many objects each staying under their own budget cannot hold the
// frame for ever either. Once a frame's steps have spent it, the steps
// left in that frame wait: they come first in the next frames, before
// those that already stepped have their turn again. No step is cut short
// for it and no object is stopped for it; the log names the object that
// ran most.
namespace stepbudget {

// Far above what a frame of the game's scripts runs (a few thousand
// instructions), far below a second of a loop.
constexpr long long kInstructions = 20000000;
// The frame's budget in runs' budgets. A frame's steps stop once they have
// run that many; the step that crosses the mark still ends within its own
// budget, so no frame runs more than one run's budget beyond.
constexpr long long kRunsPerFrame = 2;

// The state's budget, kept in its registry from the first Install until
// the state closes; it never moves, so a caller that starts many runs may
// keep it.
struct Budget;

// Installs the hook on the state with the given budget per run and
// kRunsPerFrame times that per frame. Installing again changes the budgets
// in place.
void Install(lua_State* L, long long instructions = kInstructions);
// The state's budget; null while none is installed.
Budget* Find(lua_State* L);
// A fresh budget for the next run on this state; no effect on a state
// without the hook.
void Renew(lua_State* L);
// The same with the budget already found (null: no effect), which spares
// the registry lookup on every step.
void Renew(lua_State* L, Budget* budget);
// Charges work that a C function did for the run (which the count hook
// never sees) as so many instructions; once the budget is spent, the run
// stops at its next instruction. No effect on a state without the hook.
void Charge(lua_State* L, long long instructions);

// Whether a script object may step now: not once the frame's budget is
// spent, nor while others that had to wait have not had their turn since
// it last stepped, nor once the state is closed. `turn` is the object's
// own record of its last turn (0 for none yet); it is updated when the
// object may step. A null budget lets every step run.
bool TakeTurn(Budget* budget, unsigned int& turn);
// Charges the run that just ended on the state to its frame, on behalf of
// the named object, whose name must outlive the frame. When the run spends
// the frame's budget the log says so and names the object that ran most.
void ChargeFrame(Budget* budget, const std::string& name);

// From now on no script object's step starts on the state: its scripts
// have asked the game to end. No effect on a state without the hook.
void Close(lua_State* L);
bool IsClosed(lua_State* L);

} // namespace stepbudget
