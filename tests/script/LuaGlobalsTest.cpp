// The tests' readers of Lua globals tell a global that was never set from
// one set to 0 or "": the first fails the test that reads it.
#include "support/LuaGlobals.h"

#include <cmath>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

// The failure macros below take no locals, so the state is the suite's.
lua_State* g_state = nullptr;

class LuaGlobalsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        g_state = luaL_newstate();
        ASSERT_EQ(luaL_dostring(g_state, "zero, empty, no, none = 0, '', false, nil"), 0);
    }
    void TearDown() override
    {
        lua_close(g_state);
        g_state = nullptr;
    }
};

} // namespace

TEST_F(LuaGlobalsTest, ValuesSetToNothingMuchReadAsThemselves)
{
    EXPECT_EQ(GlobalNumber(g_state, "zero"), 0.0);
    EXPECT_EQ(GlobalString(g_state, "empty"), "");
    EXPECT_EQ(GlobalString(g_state, "zero"), "0");
    EXPECT_FALSE(GlobalBool(g_state, "no"));
    EXPECT_EQ(GlobalType(g_state, "none"), LUA_TNIL);
    EXPECT_EQ(GlobalText(g_state, "none"), "nil");
    EXPECT_EQ(lua_gettop(g_state), 0) << "a reader left the global on the stack";
}

TEST_F(LuaGlobalsTest, AGlobalNeverSetOrOfAnotherTypeFailsTheTestNamingIt)
{
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(std::isnan(GlobalNumber(g_state, "unset"))),
                            "'unset' is a nil, not a number");
    EXPECT_NONFATAL_FAILURE(GlobalNumber(g_state, "empty"), "'empty' is a string, not a number");
    EXPECT_NONFATAL_FAILURE(GlobalString(g_state, "unset"), "'unset' is a nil, not a string");
    EXPECT_NONFATAL_FAILURE(GlobalBool(g_state, "zero"), "'zero' is a number, not a boolean");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(GlobalPointer(g_state, "unset"), nullptr), "'unset' is a nil");
    EXPECT_EQ(lua_gettop(g_state), 0) << "a reader left the global on the stack";
}
