#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "core/GameObject.h"
#include "core/Kernel.h"
#include "core/ObjectRegistry.h"
#include "core/Singletons.h"
#include "script/ScriptArgs.h"
#include "script/ScriptHost.h"
#include "support/LuaGlobals.h"
#include "support/ScratchFolder.h"
#include "support/TestEngine.h"

// A real Lua state with the script functions, over the engine's services
// (the kernel and the registry named for the tests) and a captured log.
class ScriptTest : public ::testing::Test {
  protected:
    ScriptTest()
    {
        host = std::make_unique<CPScriptHost>();
        L = host->GetState();
    }
    ~ScriptTest() override { host.reset(); }

    // Runs a chunk; false (with the error in the log) when it fails.
    bool Run(const std::string& code) { return host->RunText(code, "=test"); }
    // Runs a chunk that must fail and returns its error message.
    std::string Error(const std::string& code)
    {
        EXPECT_NE(luaL_loadbuffer(L, code.data(), code.size(), "=test"), LUA_ERRSYNTAX);
        if (lua_pcall(L, 0, 0, 0) == 0)
            return "(no error)";
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }

    void SetGlobal(const char* name, CPObject* object)
    {
        LuaPushObject(L, object);
        lua_setglobal(L, name);
    }
    // The script's globals; one of another type fails the test (LuaGlobals.h).
    std::string GlobalString(const char* name) { return ::GlobalString(L, name); }
    double GlobalNumber(const char* name) { return ::GlobalNumber(L, name); }
    bool GlobalBool(const char* name) { return ::GlobalBool(L, name); }
    void* GlobalPointer(const char* name) { return ::GlobalPointer(L, name); }
    int GlobalType(const char* name) { return ::GlobalType(L, name); }

    LogCapture log;
    TestEngine engine;
    CPKernel& kernel = engine.services->Kernel();
    CPObjectRegistry& registry = engine.services->Registry();
    std::unique_ptr<CPScriptHost> host;
    lua_State* L = nullptr;
};

// Deletes a tree of game objects made with new.
struct TreeOwner {
    CPGameObject* root;
    ~TreeOwner() { CPGameObject::DeleteTree(root); }
};
