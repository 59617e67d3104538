#include "script/StepBudget.h"

#include <cstdint>
#include <new>

#include "core/GameClock.h"
#include "core/Log.h"

namespace stepbudget {

namespace {

// How many instructions run between two looks at the budget.
constexpr int kCheckEvery = 1000;
// A game whose frames keep spending their budget says so once in this many
// frames, not in every one.
constexpr std::uint32_t kLogEvery = 600;

// The registry key under which the state keeps its budget.
const char kBudgetKey = 0;

} // namespace

// Plain data: it lives in a block of the Lua state, which frees it without
// running a destructor.
struct Budget {
    long long limit = 0;
    long long used = 0;

    long long frameLimit = 0;
    long long frameUsed = 0;
    // The clock's frame that the frame's counts belong to.
    std::uint32_t frame = 0;
    // Turns go round: a new one starts with a frame that follows a frame
    // in which no step had to wait for the budget; until then the objects
    // that stepped in the turn wait for those that did not.
    unsigned int turn = 1;
    bool spent = false;
    bool skipped = false;
    // The object that ran most in the frame; its name lives as long as it.
    const std::string* worst = nullptr;
    long long worstUsed = 0;
    bool logged = false;
    std::uint32_t loggedFrame = 0;

    bool closed = false;
};

Budget* Find(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kBudgetKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* budget = static_cast<Budget*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return budget;
}

namespace {

void OnCount(lua_State* L, lua_Debug*)
{
    Budget* budget = Find(L);
    if (!budget)
        return;
    budget->used += lua_gethookcount(L);
    if (budget->used <= budget->limit) {
        if (lua_gethookcount(L) != kCheckEvery)
            lua_sethook(L, OnCount, LUA_MASKCOUNT, kCheckEvery);
        return;
    }
    // From here every instruction fails, so that a pcall in the script
    // cannot catch the error and loop on: the next instruction after it
    // fails again, up to the run's own end.
    lua_sethook(L, OnCount, LUA_MASKCOUNT, 1);
    luaL_error(L, "ran more than %d instructions in one go and was stopped", static_cast<int>(budget->limit));
}

// Starts the frame's counts when the clock has moved on since the last step.
void FollowClock(Budget& budget)
{
    const std::uint32_t now = GetGameClock().frameCount;
    if (now == budget.frame)
        return;
    budget.frame = now;
    if (!budget.skipped)
        ++budget.turn;
    budget.spent = false;
    budget.skipped = false;
    budget.frameUsed = 0;
    budget.worst = nullptr;
    budget.worstUsed = 0;
}

void ReportSpentFrame(Budget& budget)
{
    if (budget.logged && budget.frame - budget.loggedFrame < kLogEvery)
        return;
    budget.logged = true;
    budget.loggedFrame = budget.frame;
    LogLine("Script objects ran " + std::to_string(budget.frameUsed) +
            " instructions in one frame, past its " + std::to_string(budget.frameLimit) +
            "; the frame's other steps wait for the next frames. Most: \"" +
            (budget.worst ? *budget.worst : std::string()) + "\" with " + std::to_string(budget.worstUsed));
}

} // namespace

void Install(lua_State* L, long long instructions)
{
    Budget* budget = Find(L);
    if (!budget) {
        // The budget is the state's own: it goes when the state closes.
        lua_pushlightuserdata(L, const_cast<char*>(&kBudgetKey));
        budget = new (lua_newuserdata(L, sizeof(Budget))) Budget();
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    budget->limit = instructions;
    budget->used = 0;
    budget->frameLimit = kRunsPerFrame * instructions;
    // Coroutines made later take the hook with them.
    lua_sethook(L, OnCount, LUA_MASKCOUNT, kCheckEvery);
}

void Renew(lua_State* L) { Renew(L, Find(L)); }

void Renew(lua_State* L, Budget* budget)
{
    if (!budget)
        return;
    budget->used = 0;
    // The count runs on from run to run, so that runs shorter than a look
    // at the budget are charged too, all together; only a run that failed
    // on every instruction leaves a count to put back.
    if (lua_gethookcount(L) != kCheckEvery)
        lua_sethook(L, OnCount, LUA_MASKCOUNT, kCheckEvery);
}

bool TakeTurn(Budget* budget, unsigned int& turn)
{
    if (!budget)
        return true;
    FollowClock(*budget);
    if (budget->closed || turn == budget->turn)
        return false;
    if (budget->spent) {
        budget->skipped = true;
        return false;
    }
    turn = budget->turn;
    return true;
}

void ChargeFrame(Budget* budget, const std::string& name)
{
    if (!budget)
        return;
    budget->frameUsed += budget->used;
    if (budget->used > budget->worstUsed) {
        budget->worstUsed = budget->used;
        budget->worst = &name;
    }
    if (budget->spent || budget->frameUsed < budget->frameLimit)
        return;
    budget->spent = true;
    ReportSpentFrame(*budget);
}

void Close(lua_State* L)
{
    if (Budget* budget = Find(L))
        budget->closed = true;
}

bool IsClosed(lua_State* L)
{
    const Budget* budget = Find(L);
    return budget && budget->closed;
}

void Charge(lua_State* L, long long instructions)
{
    Budget* budget = Find(L);
    if (!budget || instructions <= 0)
        return;
    budget->used += instructions;
    if (budget->used > budget->limit)
        lua_sethook(L, OnCount, LUA_MASKCOUNT, 1);
}

} // namespace stepbudget
