/*
 * Helpers the car bindings share: they find the player's car through a level, and move
 * three-number vectors between the Lua stack and Vector3.
 */
#pragma once

#include <lua.hpp>

#include "game/Level.h"
#include "game/Player.h"
#include "platform/Math.h"
#include "script/ScriptArgs.h"
#include "script/ScriptImports.h"

// Small helpers the car functions share.
namespace bind {

inline CPPlayer* LevelPlayerCar(const CPLevel* level)
{
    // Null without a level, or when the level's player is not a CPPlayer.
    return level ? dynamic_cast<CPPlayer*>(level->GetPlayer()) : nullptr;
}

inline CPPlayer* PlayerCar() { return LevelPlayerCar(ScriptLevel()); }

inline CPPlayer* CarArg(lua_State* L, int index) { return LuaToObjectAs<CPPlayer>(L, index); }

// (0, -1, 0) turned by the object's orientation.
inline Vector3 Forward(const CPGameObject& object)
{
    return Rotate(Vector3{0.0f, -1.0f, 0.0f}, object.GetRotation());
}

// Reads arguments first, first+1 and first+2 as x, y, z.
inline Vector3 VectorArgs(lua_State* L, int first)
{
    return Vector3{LuaToFloat(L, first), LuaToFloat(L, first + 1), LuaToFloat(L, first + 2)};
}

// Returns 3, the count it pushed, so a binding can add it to its own result count.
inline int PushVector3(lua_State* L, const Vector3& v)
{
    lua_pushnumber(L, v.x);
    lua_pushnumber(L, v.y);
    lua_pushnumber(L, v.z);
    return 3;
}

} // namespace bind
