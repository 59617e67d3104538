// The scripts' pattern functions (find, match, gmatch, gsub) against the
// stock ones of the Lua library, on random subjects, patterns and
// replacements: the same results and the same error messages. Subjects and
// patterns are kept short, where the stock matcher's own backtracking
// stays quick; an input the bounded matcher gives up on as too complex is
// no difference.
//
// Input: an operation byte, an init byte, the subject's and the pattern's
// lengths (each up to kMaxText), then the subject, the pattern and the
// replacement (the rest, up to kMaxText).
#include "FuzzSupport.h"

#include <cstdio>

#include <lua.hpp>

#include "script/StringPatterns.h"

namespace {

constexpr std::size_t kMaxText = 16;
constexpr int kMaxRounds = 64;

lua_State* NewState(bool bounded)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (bounded)
        stringpatterns::Install(L);
    // A replacement function that shows what it was given.
    luaL_dostring(L, "function Show(...) local t = {...} for i = 1, #t do t[i] = tostring(t[i]) end "
                     "return #t .. ':' .. table.concat(t, ',') end");
    return L;
}

struct Call {
    int operation;
    int init;
    std::string subject;
    std::string pattern;
    std::string replacement;
};

void Describe(lua_State* L, int first, std::string& out)
{
    for (int index = first; index <= lua_gettop(L); ++index) {
        std::size_t size = 0;
        const char* text = lua_tolstring(L, index, &size);
        out += lua_typename(L, lua_type(L, index));
        out += ':';
        if (text)
            out.append(text, size);
        out += '|';
    }
}

// The call's results, or its error, as one text.
std::string Run(lua_State* L, const Call& call)
{
    static const char* const kNames[] = {"find", "find", "match", "gmatch", "gsub", "gsub"};
    lua_settop(L, 0);
    lua_getglobal(L, "string");
    lua_getfield(L, 1, kNames[call.operation]);
    lua_pushlstring(L, call.subject.data(), call.subject.size());
    lua_pushlstring(L, call.pattern.data(), call.pattern.size());
    int args = 2;
    if (call.operation <= 2) {
        lua_pushinteger(L, call.init);
        args = 3;
        if (call.operation == 1) {
            lua_pushboolean(L, 1);
            args = 4;
        }
    } else if (call.operation == 4) {
        lua_pushlstring(L, call.replacement.data(), call.replacement.size());
        lua_pushinteger(L, call.init);
        args = 4;
    } else if (call.operation == 5) {
        lua_getglobal(L, "Show");
        args = 3;
    }
    std::string out;
    if (lua_pcall(L, args, LUA_MULTRET, 0) != 0) {
        out = "error ";
        Describe(L, 2, out);
        return out;
    }
    if (call.operation != 3) {
        Describe(L, 2, out);
        return out;
    }
    // gmatch: every round of the iterator.
    const int iterator = 2;
    for (int round = 0; round < kMaxRounds; ++round) {
        lua_settop(L, iterator);
        lua_pushvalue(L, iterator);
        if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            out += "error ";
            Describe(L, iterator + 1, out);
            return out;
        }
        if (lua_gettop(L) == iterator || lua_isnil(L, iterator + 1))
            break;
        Describe(L, iterator + 1, out);
        out += ';';
    }
    return out;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    auto seed = [](int operation, int init, const std::string& subject, const std::string& pattern,
                   const std::string& replacement) {
        std::string bytes{static_cast<char>(operation), static_cast<char>(init),
                          static_cast<char>(subject.size()), static_cast<char>(pattern.size())};
        return bytes + subject + pattern + replacement;
    };
    return {seed(0, 1, "key = value", "(%w+)%s*=%s*(%w+)", ""),
            seed(2, -4, "f(a(b)c) d", "%b()", ""),
            seed(3, 0, "THE (quick) fox", "%f[%a]%a+", ""),
            seed(4, 9, "hello world", "(o)(.)", "%2%1%%"),
            seed(5, 0, "say 'hi' now", "(['\"])(.-)%1()", ""),
            seed(2, 0, "  x y  ", "^[%s]*(.-)[^%S]*$", ""),
            seed(1, 2, "a.b.c", ".", "")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    static lua_State* const stock = NewState(false);
    static lua_State* const bounded = NewState(true);
    Call call;
    call.operation = data[0] % 6;
    call.init = static_cast<std::int8_t>(data[1]) % 20;
    const std::size_t subjectSize = data[2] % (kMaxText + 1);
    const std::size_t patternSize = data[3] % (kMaxText + 1);
    const char* rest = reinterpret_cast<const char*>(data + 4);
    std::size_t left = size - 4;
    if (left < subjectSize + patternSize)
        return 0;
    call.subject.assign(rest, subjectSize);
    call.pattern.assign(rest + subjectSize, patternSize);
    left -= subjectSize + patternSize;
    call.replacement.assign(rest + subjectSize + patternSize, left < kMaxText ? left : kMaxText);

    const std::string ours = Run(bounded, call);
    if (ours.find("pattern too complex") != std::string::npos)
        return 0;
    const std::string theirs = Run(stock, call);
    if (ours != theirs) {
        std::fprintf(stderr, "bounded: %s\nstock:   %s\n", ours.c_str(), theirs.c_str());
        __builtin_trap();
    }
    return 0;
}
