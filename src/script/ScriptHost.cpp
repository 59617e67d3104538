#include "script/ScriptHost.h"

#include <cstdio>

#include "core/FileReader.h"
#include "core/GameObject.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/ObjectRegistry.h"
#include "core/TerminalLine.h"
#include "script/CarBindings.h"
#include "script/InterfaceBindings.h"
#include "script/LuaScriptObject.h"
#include "script/RequireScript.h"
#include "script/ScriptArgs.h"
#include "script/ScriptExit.h"
#include "script/ScriptImports.h"
#include "script/ScriptLibraries.h"
#include "script/ScriptTables.h"
#include "script/StepBudget.h"
#include "script/StringPatterns.h"

namespace {

// The registry key under which the state keeps its host.
const char kHostKey = 0;

// Reached only by an error outside any protected call; Lua ends the
// program after it, so the reason must be in the log first.
int OnPanic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    LogLine(std::string("Unprotected script error: ") + (message ? message : "unknown error"));
    return 0;
}

// StepOnCommands(object, onCommands): anything but a script object the
// scripts made changes nothing and is logged.
int StepOnCommands(lua_State* L)
{
    auto* object = LuaToObjectAs<CPLuaScriptObject>(L, 1);
    if (!object) {
        LogLine("StepOnCommands: argument 1 is no script object the scripts made; nothing changes");
        return 0;
    }
    object->SetStepsOnCommandsOnly(lua_toboolean(L, 2) != 0);
    return 0;
}

// Lua's print, its arguments turned to text as Lua's own does and joined
// by tabs, as one line of the terminal; written piece by piece, as the
// race's frames allocate nothing.
int PrintLine(lua_State* L)
{
    const int count = lua_gettop(L);
    terminal::ClearProgress();
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        if (!text)
            return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1)
            std::fputc('\t', stdout);
        std::fwrite(text, 1, length, stdout);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace

CPScriptHost::CPScriptHost() : m_state(luaL_newstate())
{
    lua_atpanic(m_state, OnPanic);
    OpenScriptLibraries(m_state);
    stringpatterns::Install(m_state);
    stepbudget::Install(m_state);
    scriptexit::Install(m_state);
    lua_pushlightuserdata(m_state, const_cast<char*>(&kHostKey));
    lua_pushlightuserdata(m_state, this);
    lua_settable(m_state, LUA_REGISTRYINDEX);
    RegisterScriptTables(m_state);
    lua_pushlightuserdata(m_state, this);
    lua_pushcclosure(m_state, CreateScriptObject, 1);
    lua_setglobal(m_state, "CreateScriptObject");
    lua_pushcfunction(m_state, StepOnCommands);
    lua_setglobal(m_state, "StepOnCommands");
    requirescript::Install(m_state);
    lua_pushcfunction(m_state, bind::NearestInSights);
    lua_setglobal(m_state, "NearestInSights");
    lua_pushcfunction(m_state, bind::NearestInReach);
    lua_setglobal(m_state, "NearestInReach");
    lua_pushcfunction(m_state, bind::SetTimeText);
    lua_setglobal(m_state, "SetTimeText");
    // The scripts' lines go under the host's updating progress line.
    lua_pushcfunction(m_state, PrintLine);
    lua_setglobal(m_state, "print");
}

CPScriptHost::~CPScriptHost()
{
    // The screens and trees report to script objects, so they go first.
    for (CPObject* object : m_objects)
        delete object;
    for (CPGameObject* root : m_trees)
        CPGameObject::DeleteTree(root);
    for (CPLuaScriptObject* object : m_scriptObjects) {
        if (CPKernel* kernel = ScriptServices().kernel)
            kernel->RemoveTask(object);
        delete object;
    }
    lua_close(m_state);
}

bool CPScriptHost::RunFile(const std::string& fileName)
{
    CPFileReader reader(fileName, false);
    if (reader.Load() != S_OK) {
        m_lastError = "it cannot be read";
        LogLine("Script " + fileName + " cannot be read");
        return false;
    }
    return Run(reinterpret_cast<const char*>(reader.GetData()), reader.GetDataSize(), "@" + fileName);
}

bool CPScriptHost::RunText(const std::string& text, const std::string& chunkName)
{
    return Run(text.data(), text.size(), chunkName);
}

void CPScriptHost::SetFlag(const char* name, bool value)
{
    lua_pushboolean(m_state, value ? 1 : 0);
    lua_setglobal(m_state, name);
}

bool CPScriptHost::RunStartScript()
{
    CPFileReader reader(kStartScript, false);
    if (reader.Load() != S_OK) {
        m_lastError = "it cannot be read";
        LogLine(std::string("No start script ") + kStartScript + ": nothing is scripted");
        return false;
    }
    return Run(reinterpret_cast<const char*>(reader.GetData()), reader.GetDataSize(),
               std::string("@") + kStartScript);
}

bool CPScriptHost::Run(const char* data, std::size_t size, const std::string& chunkName)
{
    if (scriptexit::IsRequested(m_state)) {
        m_lastError = "the scripts have asked the game to exit";
        return false;
    }
    int status = luaL_loadbuffer(m_state, data, size, chunkName.c_str());
    stepbudget::Renew(m_state);
    if (status == 0)
        status = lua_pcall(m_state, 0, 0, 0);
    if (status == 0)
        return true;
    // A script that asks the game to exit ends its run as it should.
    if (scriptexit::IsRequested(m_state)) {
        lua_pop(m_state, 1);
        return true;
    }
    const char* message = lua_tostring(m_state, -1);
    m_lastError = message ? message : "unknown error";
    LogLine("Script error: " + m_lastError);
    lua_pop(m_state, 1);
    return false;
}

int CPScriptHost::CreateScriptObject(lua_State* L)
{
    LuaTextArg name = LuaCheckText(L, 1);
    luaL_checktype(L, 3, LUA_TFUNCTION);
    std::string category = LuaToText(L, 2);
    const bool onCommands = lua_toboolean(L, 4) != 0;
    auto* host = static_cast<CPScriptHost*>(lua_touserdata(L, lua_upvalueindex(1)));

    lua_pushvalue(L, 3);
    const int functionRef = luaL_ref(L, LUA_REGISTRYINDEX);
    // The object steps on the main state: a coroutine that made it may be
    // gone by the next frame.
    auto* object = new CPLuaScriptObject(host->m_state, name.Str(), functionRef);
    object->SetStepsOnCommandsOnly(onCommands);
    host->m_scriptObjects.push_back(object);
    const ScriptImports& services = ScriptServices();
    if (CPObjectRegistry* registry = services.registry)
        registry->Register(object->GetName(), category, object);
    CPObjectPtr task(object);
    if (CPKernel* kernel = services.kernel)
        kernel->AddTask(task);
    else
        object->Begin();
    LuaPushObject(L, object);
    return 1;
}

CPScriptHost* CPScriptHost::FromState(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kHostKey));
    lua_gettable(L, LUA_REGISTRYINDEX);
    auto* host = static_cast<CPScriptHost*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return host;
}

void CPScriptHost::AdoptObject(CPObject* object)
{
    if (object)
        m_objects.push_back(object);
}

void CPScriptHost::AdoptTree(CPGameObject* root)
{
    if (root)
        m_trees.push_back(root);
}
