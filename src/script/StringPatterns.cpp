#include "script/StringPatterns.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "script/BoundedPattern.h"
#include "script/StepBudget.h"

// Lua raises its errors with a long jump, so nothing in these functions
// owns memory: the matcher and the buffer are plain records, and the
// strings they point into stay on the Lua stack.

namespace stringpatterns {

namespace {

// The characters that make a pattern more than a plain text for find.
constexpr const char* kSpecials = "^$*+?.([%-";

// Lua 5.1 turns a number argument into an integer with a plain cast, which
// on this machine makes a value out of range, or not a number, the lowest
// integer; the same here, without the cast's undefined behaviour.
long long ToLuaInteger(lua_Number value)
{
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return LLONG_MIN;
    return static_cast<long long>(value);
}

// Where a search starts: init counts from 1, or from the end when
// negative, and is held to the subject.
std::size_t StartOffset(lua_State* L, int index, std::size_t subjectSize)
{
    long long position = ToLuaInteger(luaL_optnumber(L, index, 1));
    const auto size = static_cast<long long>(subjectSize);
    if (position < 0)
        position += size + 1;
    if (position <= 1)
        return 0;
    return static_cast<std::size_t>(position - 1 > size ? size : position - 1);
}

// gsub's optional count, cut to a C int as Lua 5.1 reads it.
long long MaxReplacements(lua_State* L, int index, std::size_t subjectSize)
{
    if (lua_isnoneornil(L, index))
        return static_cast<long long>(subjectSize) + 1;
    const auto wide = static_cast<std::uint64_t>(ToLuaInteger(luaL_checknumber(L, index)));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
}

// Charges the run's budget with the steps the matcher took since the last
// charge, before anything that may not come back (a script's replacement
// function, an error).
struct StepCharge {
    long long charged = 0;

    void Settle(lua_State* L, const BoundedPattern& matcher)
    {
        stepbudget::Charge(L, matcher.GetStepsUsed() - charged);
        charged = matcher.GetStepsUsed();
    }
};

int RaiseFault(lua_State* L, const BoundedPattern& matcher, StepCharge& charge, const char* name)
{
    charge.Settle(L, matcher);
    switch (matcher.GetFault()) {
    case BoundedPattern::Fault::TooManySteps:
        return luaL_error(L, "pattern too complex for %s (more than %d match steps)", name,
                          static_cast<int>(matcher.GetStepLimit()));
    case BoundedPattern::Fault::TooDeep:
        return luaL_error(L, "pattern too complex for %s (nested more than %d deep)", name,
                          BoundedPattern::kMaxDepth);
    default:
        return luaL_error(L, "%s", matcher.GetFaultText());
    }
}

// Capture `index` of the match from s to e; the whole match stands in as
// the first capture of a pattern that has none.
void PushCapture(lua_State* L, const BoundedPattern& matcher, int index, const char* s, const char* e)
{
    if (index >= matcher.GetCaptureCount()) {
        if (index != 0)
            luaL_error(L, "invalid capture index");
        lua_pushlstring(L, s, static_cast<std::size_t>(e - s));
        return;
    }
    const BoundedPattern::Capture& capture = matcher.GetCapture(index);
    if (capture.length == BoundedPattern::kOpenCapture)
        luaL_error(L, "unfinished capture");
    if (capture.length == BoundedPattern::kPositionCapture)
        lua_pushinteger(L, capture.start - matcher.SubjectBegin() + 1);
    else
        lua_pushlstring(L, capture.start, static_cast<std::size_t>(capture.length));
}

// The captures of the match from s to e, or the whole match when the
// pattern has none; with s null, only the pattern's own captures.
int PushCaptures(lua_State* L, const BoundedPattern& matcher, const char* s, const char* e)
{
    const int count = (matcher.GetCaptureCount() == 0 && s) ? 1 : matcher.GetCaptureCount();
    luaL_checkstack(L, count, "too many captures");
    for (int index = 0; index < count; ++index)
        PushCapture(L, matcher, index, s, e);
    return count;
}

int Search(lua_State* L, bool find, const char* name)
{
    std::size_t subjectSize = 0;
    std::size_t patternSize = 0;
    const char* subject = luaL_checklstring(L, 1, &subjectSize);
    const char* pattern = luaL_checklstring(L, 2, &patternSize);
    const std::size_t start = StartOffset(L, 3, subjectSize);
    // A plain search is linear whatever the text (the C library's memmem).
    if (find && (lua_toboolean(L, 4) || !std::strpbrk(pattern, kSpecials))) {
        const void* at = memmem(subject + start, subjectSize - start, pattern, patternSize);
        if (!at) {
            lua_pushnil(L);
            return 1;
        }
        const std::ptrdiff_t offset = static_cast<const char*>(at) - subject;
        lua_pushinteger(L, offset + 1);
        lua_pushinteger(L, offset + static_cast<std::ptrdiff_t>(patternSize));
        return 2;
    }

    BoundedPattern matcher(subject, subjectSize, pattern, patternSize);
    StepCharge charge;
    const char* s = subject + start;
    do {
        const char* end = matcher.MatchAt(s);
        if (matcher.GetFault() != BoundedPattern::Fault::None)
            return RaiseFault(L, matcher, charge, name);
        if (end) {
            charge.Settle(L, matcher);
            if (!find)
                return PushCaptures(L, matcher, s, end);
            lua_pushinteger(L, s - subject + 1);
            lua_pushinteger(L, end - subject);
            return PushCaptures(L, matcher, nullptr, nullptr) + 2;
        }
    } while (s++ < matcher.SubjectEnd() && !matcher.IsAnchored());
    charge.Settle(L, matcher);
    lua_pushnil(L);
    return 1;
}

int Find(lua_State* L) { return Search(L, true, "string.find"); }
int Match(lua_State* L) { return Search(L, false, "string.match"); }

int GMatchNext(lua_State* L)
{
    std::size_t subjectSize = 0;
    std::size_t patternSize = 0;
    const char* subject = lua_tolstring(L, lua_upvalueindex(1), &subjectSize);
    const char* pattern = lua_tolstring(L, lua_upvalueindex(2), &patternSize);
    const auto start = static_cast<std::size_t>(lua_tointeger(L, lua_upvalueindex(3)));
    // gmatch has no anchor: a leading '^' is a plain character there.
    BoundedPattern matcher(subject, subjectSize, pattern, patternSize, false);
    StepCharge charge;
    for (std::size_t at = start; at <= subjectSize; ++at) {
        const char* s = subject + at;
        const char* end = matcher.MatchAt(s);
        if (matcher.GetFault() != BoundedPattern::Fault::None)
            return RaiseFault(L, matcher, charge, "string.gmatch");
        if (!end)
            continue;
        charge.Settle(L, matcher);
        // After an empty match the next search starts one further on.
        lua_pushinteger(L, static_cast<lua_Integer>(end - subject) + (end == s ? 1 : 0));
        lua_replace(L, lua_upvalueindex(3));
        return PushCaptures(L, matcher, s, end);
    }
    charge.Settle(L, matcher);
    return 0;
}

int GMatch(lua_State* L)
{
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, GMatchNext, 3);
    return 1;
}

// A replacement text: "%0" is the whole match, "%1" to "%9" its captures,
// and '%' before anything else keeps that character (Lua 5.1 reads the
// text's terminating zero after a last '%').
void AddReplacementText(lua_State* L, luaL_Buffer* buffer, const BoundedPattern& matcher, const char* s,
                        const char* e)
{
    std::size_t size = 0;
    const char* text = lua_tolstring(L, 3, &size);
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] != '%') {
            luaL_addchar(buffer, text[i]);
            continue;
        }
        const char next = text[++i];
        if (next < '0' || next > '9') {
            luaL_addchar(buffer, next);
        } else if (next == '0') {
            luaL_addlstring(buffer, s, static_cast<std::size_t>(e - s));
        } else {
            PushCapture(L, matcher, next - '1', s, e);
            luaL_addvalue(buffer);
        }
    }
}

// The replacement of the match from s to e; nil or false from a table or
// a function keeps the match as it is.
void AddReplacement(lua_State* L, luaL_Buffer* buffer, const BoundedPattern& matcher, const char* s,
                    const char* e)
{
    switch (lua_type(L, 3)) {
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int count = PushCaptures(L, matcher, s, e);
        lua_call(L, count, 1);
        break;
    }
    case LUA_TTABLE:
        PushCapture(L, matcher, 0, s, e);
        lua_gettable(L, 3);
        break;
    default:
        AddReplacementText(L, buffer, matcher, s, e);
        return;
    }
    if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<std::size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(buffer);
}

int GSub(lua_State* L)
{
    std::size_t subjectSize = 0;
    std::size_t patternSize = 0;
    const char* subject = luaL_checklstring(L, 1, &subjectSize);
    const char* pattern = luaL_checklstring(L, 2, &patternSize);
    const int replacementType = lua_type(L, 3);
    const long long maxCount = MaxReplacements(L, 4, subjectSize);
    luaL_argcheck(L,
                  replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING ||
                      replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                  3, "string/function/table expected");
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    BoundedPattern matcher(subject, subjectSize, pattern, patternSize);
    StepCharge charge;
    const char* s = subject;
    long long count = 0;
    while (count < maxCount) {
        const char* end = matcher.MatchAt(s);
        if (matcher.GetFault() != BoundedPattern::Fault::None)
            return RaiseFault(L, matcher, charge, "string.gsub");
        if (end) {
            ++count;
            charge.Settle(L, matcher);
            AddReplacement(L, &buffer, matcher, s, end);
        }
        if (end && end > s)
            s = end;
        else if (s < matcher.SubjectEnd())
            luaL_addchar(&buffer, *s++);
        else
            break;
        if (matcher.IsAnchored())
            break;
    }
    luaL_addlstring(&buffer, s, static_cast<std::size_t>(matcher.SubjectEnd() - s));
    luaL_pushresult(&buffer);
    lua_pushinteger(L, static_cast<lua_Integer>(count));
    charge.Settle(L, matcher);
    return 2;
}

} // namespace

void Install(lua_State* L)
{
    lua_getglobal(L, LUA_STRLIBNAME);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    const luaL_Reg functions[] = {{"find", Find}, {"match", Match}, {"gmatch", GMatch}, {"gsub", GSub}};
    for (const luaL_Reg& function : functions) {
        lua_pushcfunction(L, function.func);
        lua_setfield(L, -2, function.name);
    }
    // The old name of gmatch would otherwise still reach the unbounded one.
    lua_getfield(L, -1, "gfind");
    const bool hasOldName = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (hasOldName) {
        lua_pushcfunction(L, GMatch);
        lua_setfield(L, -2, "gfind");
    }
    lua_pop(L, 1);
}

} // namespace stringpatterns
