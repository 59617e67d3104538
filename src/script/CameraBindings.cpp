/*
 * Lua bindings that read and change the current level's camera, view modes, sun light, lens flare
 * and path spline. Each takes its arguments from the Lua stack, finds the level through
 * ScriptLevel and then its camera or player, and returns how many values it pushed. When the level
 * or camera is missing, most of them push nothing and change nothing. Setters raise
 * camera->changed after writing a camera field. Mode switches all go through ApplyCameraMode,
 * which reads the level's preset arrays by the kPreset indices, and the spline functions walk the
 * ring of lines through StepLines.
 */
#include "script/CameraBindings.h"

#include <cmath>

#include "Render/PRender.h"
#include "Render/PerspectiveCamera.h"
#include "core/GameSettings.h"
#include "core/StringUtils.h"
#include "game/Camera.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/Spline.h"
#include "interface/LensFlareInterface.h"
#include "platform/Light.h"
#include "platform/QuaternionMath.h"
#include "platform/Random.h"
#include "platform/VectorMath.h"
#include "script/ScriptArgs.h"
#include "script/ScriptHost.h"
#include "script/ScriptImports.h"

namespace bind {

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kDegreesToRadians = 0.017453292f;
// Modes run from 0 to 2, and ApplyCameraMode indexes blurPreset and kModeSoundVolume with the
// mode, so it must stay in that range.
constexpr int kModeCount = 3;
// Indices of the presets in the level's preset arrays.
constexpr std::size_t kPresetCamera2 = 0;
constexpr std::size_t kPresetCamera = 1;
constexpr std::size_t kPresetCamera3 = 2;
// Multiplies the settings' sound volume for the player car: with a sound volume of 1.0, mode 2
// gives 0.4.
constexpr float kModeSoundVolume[kModeCount] = {0.3f, 0.35f, 0.4f};

CPCamera* LevelCamera(const CPLevel& level) { return level.GetCamera().As<CPCamera>(); }
// The dynamic_cast yields null when the level's player is not a CPPlayer, and callers check for
// that.
CPPlayer* LevelPlayer(const CPLevel& level) { return dynamic_cast<CPPlayer*>(level.GetPlayer()); }

// The car's heading: the angle of its forward direction about z.
float Heading(const CPGameObject& car)
{
    // The forward direction is -y turned by the car's rotation.
    const Vector3 forward = Rotate(Vector3{0.0f, -1.0f, 0.0f}, car.GetRotation());
    // The acos gives 0 to pi and the sign of y extends it to -pi to pi: forward (0,-1,0) gives
    // acos(0) = pi/2, and y < 0 makes it -pi/2.
    const auto angle = static_cast<float>(ClampedAcos(forward.x));
    return forward.y < 0.0f ? -angle : angle;
}

// Makes the mode the camera's: chase distance and height, the blur centre,
// the turn towards the player car and its sound volume.
void ApplyCameraMode(CPLevel& level, int mode)
{
    CPPlayer* player = LevelPlayer(level);
    CPCamera* camera = LevelCamera(level);
    level.cameraTarget = player;
    const bool second = mode == 1;
    // Mode 1 takes the second camera's presets (index 0); modes 0 and 2 share kPresetCamera's
    // distance and height.
    const std::size_t preset = second ? kPresetCamera2 : kPresetCamera;
    level.view.cameraDistance = level.view.presetDistance[preset];
    level.view.cameraHeight = level.view.presetHeight[preset];
    // The divisors use the same pairing as the presets (0 for mode 1, 1 otherwise), written
    // without the named constants.
    level.view.angleDivisor = level.view.presetAngleDivisor[second ? 0 : 1];
    level.view.distanceDivisor = level.view.presetDistanceDivisor[second ? 0 : 1];
    level.view.currentAngle = second ? level.view.camera2Angle : level.view.camera1Angle;
    // Only mode 2 is the behind view, which also switches LookPoint to the placed target.
    if (camera)
        camera->behindView = mode == 2;

    // Only the blur centre tells mode 2 apart, through kPresetCamera3: mode 0 uses kPresetCamera,
    // mode 1 kPresetCamera2 and mode 2 kPresetCamera3.
    const std::size_t blurPreset[kModeCount] = {kPresetCamera, kPresetCamera2, kPresetCamera3};
    if (CPRender* render = ScriptServices().render)
        render->GetGameValues().SetRadialBlurCenter(level.view.presetBlur[blurPreset[mode]]);

    // Outside the behind view, the camera yaw is snapped to the car's heading so the chase view
    // starts lined up behind it.
    if (camera && player && mode != 2) {
        camera->yaw = Heading(*player);
        camera->changed = true;
    }
    if (player)
        player->SetCarSoundVolume(GetGameSettings().soundVolume * kModeSoundVolume[mode]);
}

// The point the camera looks at: placed in behind view, followed otherwise.
Vector3 LookPoint(const CPCamera& camera)
{
    return camera.behindView ? camera.placedTarget : camera.followPoint;
}

CPSpline* LevelSpline(const CPLevel* level) { return level ? level->GetPathSpline() : nullptr; }

// Steps along the ring: forward (to the next line) for a positive count,
// backward otherwise. A count larger than the ring goes round it once at
// most; a broken link ends the walk where it is.
CPLine* StepLines(const CPSpline& spline, CPLine* line, std::int64_t steps)
{
    const auto ring = static_cast<std::int64_t>(spline.GetRingSize());
    // C++ % keeps the sign of steps, so with a ring of 5 a count of -7 becomes -2, which walks
    // back two lines. A ring of 0 leaves the count as it is.
    if (ring > 0)
        steps %= ring;
    for (; line && steps > 0; --steps)
        line = line->next ? line->next : line;
    for (; line && steps < 0; ++steps)
        line = line->previous ? line->previous : line;
    return line;
}

bool IsLineOf(const CPSpline& spline, const CPLine* line)
{
    // Compares pointers against the spline's owned lines, one by one.
    for (const auto& own : spline.GetLines())
        if (own.get() == line)
            return true;
    return false;
}

float WrapAngle(float angle)
{
    constexpr float kTurn = 6.2831855f;
    // A non-finite angle becomes 0 rather than passing NaN on to the script.
    if (!std::isfinite(angle))
        return 0.0f;
    angle = std::fmod(angle, kTurn);
    // fmod keeps the sign of its first argument, so negative results are shifted into [0, 2π): -1
    // becomes about 5.283.
    return angle < 0.0f ? angle + kTurn : angle;
}

int PushVector(lua_State* L, const Vector3& v)
{
    lua_pushnumber(L, v.x);
    lua_pushnumber(L, v.y);
    lua_pushnumber(L, v.z);
    return 3;
}

int PushColour(lua_State* L, const ColorValue& c)
{
    lua_pushnumber(L, c.r);
    lua_pushnumber(L, c.g);
    lua_pushnumber(L, c.b);
    lua_pushnumber(L, c.a);
    return 4;
}

ColorValue ColourArgs(lua_State* L, int first)
{
    // Reads four consecutive stack slots from first, as r, g, b, a.
    return ColorValue{LuaToFloat(L, first), LuaToFloat(L, first + 1), LuaToFloat(L, first + 2),
                      LuaToFloat(L, first + 3)};
}

} // namespace

int SetCameraPos(lua_State* L)
{
    // The arguments are read before the level check, so a missing level still reads the stack but
    // writes nothing.
    const Vector3 point{LuaToFloat(L, 1), LuaToFloat(L, 2), LuaToFloat(L, 3)};
    CPLevel* level = ScriptLevel();
    if (CPCamera* camera = level ? LevelCamera(*level) : nullptr) {
        camera->followPoint = point;
        camera->changed = true;
    }
    return 0;
}

int SetCameraZAngle(lua_State* L)
{
    const float angle = LuaToFloat(L, 1);
    CPLevel* level = ScriptLevel();
    if (CPCamera* camera = level ? LevelCamera(*level) : nullptr) {
        camera->yaw = angle;
        camera->changed = true;
    }
    return 0;
}

int GetCameraZAngle(lua_State* L)
{
    CPLevel* level = ScriptLevel();
    CPCamera* camera = level ? LevelCamera(*level) : nullptr;
    if (!camera)
        return 0;
    lua_pushnumber(L, camera->yaw);
    return 1;
}

int GetCameraPositions(lua_State* L)
{
    CPLevel* level = ScriptLevel();
    CPCamera* camera = level ? LevelCamera(*level) : nullptr;
    if (!camera || !camera->GetMainCamera())
        return 0;
    // Six results in all: the eye's x, y, z, then the look point's.
    PushVector(L, camera->GetMainCamera()->Eye());
    return 3 + PushVector(L, LookPoint(*camera));
}

int SetFOV(lua_State* L)
{
    const float degrees = LuaToFloat(L, 1);
    CPLevel* level = ScriptLevel();
    CPCamera* camera = level ? LevelCamera(*level) : nullptr;
    if (!camera)
        return 0;
    // The target FOV is always set. The current FOV is set at once only while it is still zero,
    // and then on both the main and far views, in radians.
    camera->targetFov = degrees;
    camera->changed = true;
    if (camera->fov != 0.0f)
        return 0;
    camera->fov = degrees;
    for (CPPerspectiveCamera* view : {camera->GetMainCamera(), camera->GetFarCamera()}) {
        if (!view)
            continue;
        view->FieldOfView() = degrees * kDegreesToRadians;
        view->SetProjectionChanged();
    }
    return 0;
}

int SetCamera(lua_State* L)
{
    // Any truthy argument selects view 1, anything else view 0.
    const std::int32_t view = lua_toboolean(L, 1) ? 1 : 0;
    CPLevel* level = ScriptLevel();
    // Choosing the view already in use does nothing, so the timer and the random choices are not
    // redrawn on repeated calls.
    if (!level || view == level->view.cameraView)
        return 0;
    level->view.cameraView = view;
    level->view.viewTimer = 0.0f;
    // The orbit direction is a random sign, -1 or 1.
    level->view.orbitDirection = platform::Rand() % 2 == 0 ? -1.0f : 1.0f;
    CPCamera* camera = LevelCamera(*level);
    if (!camera)
        return 0;
    // Returning to view 0 restores the yaw to the level's reference heading.
    if (view == 0)
        camera->yaw = level->view.referenceHeading;
    // Rand() & 3 is non-zero in three of its four values, so the camera looks straight down three
    // times in four.
    camera->pitch = (platform::Rand() & 3) != 0 ? -kHalfPi : -0.2617994f;
    camera->changed = true;
    return 0;
}

int ChangeGameCamera(lua_State* L)
{
    CPLevel* level = ScriptLevel();
    if (!level) {
        // Without a level, -1 is pushed instead of a mode.
        lua_pushnumber(L, -1);
        return 1;
    }
    const int current = level->view.cameraPreset;
    // Cycles 0 → 1 → 2 → 0. A stored preset outside 0..2, say 7, restarts at 0.
    const int mode = current >= 0 && current < kModeCount ? (current + 1) % kModeCount : 0;
    level->view.cameraPreset = mode;
    ApplyCameraMode(*level, mode);
    lua_pushnumber(L, mode);
    return 1;
}

int SetCameraPlayer(lua_State* L)
{
    // Only modes 0 and 1 are reachable here; mode 2 comes only from ChangeGameCamera.
    const int mode = lua_toboolean(L, 1) ? 1 : 0;
    if (CPLevel* level = ScriptLevel()) {
        level->view.cameraPreset = mode;
        ApplyCameraMode(*level, mode);
    }
    return 0;
}

int GetCameraPlayer(lua_State* L)
{
    const CPLevel* level = ScriptLevel();
    if (!level)
        return 0;
    lua_pushnumber(L, level->view.cameraPreset);
    return 1;
}

int SetLensFlare(lua_State* L)
{
    // The script's sun point is scaled by ten before it is stored.
    const Vector3 sun{LuaToFloat(L, 1) * 10.0f, LuaToFloat(L, 2) * 10.0f, LuaToFloat(L, 3) * 10.0f};
    CPLevel* level = ScriptLevel();
    if (!level)
        return 0;
    // Each call builds a new flare, hands it to the level and then loads it.
    auto* flare = new CPLensFlareInterface();
    level->SetLensFlare(CPObjectPtr(flare));
    level->view.sunPoint = sun;
    flare->Load("lensflare2", 198);
    return 0;
}

int GetLight(lua_State* L)
{
    CPLevel* level = ScriptLevel();
    if (!level)
        return 0;
    const platform::Light& light = level->GetSunLight();
    PushColour(L, light.diffuse);
    PushColour(L, light.specular);
    PushColour(L, light.ambient);
    PushVector(L, light.direction);
    // Fifteen results: diffuse, specular and ambient as four numbers each, then the direction as
    // three. SetLight reads the same layout from stack slots 1 to 15, so the two round-trip.
    return 15;
}

int SetLight(lua_State* L)
{
    CPLevel* level = ScriptLevel();
    if (!level)
        return 0;
    platform::Light& light = level->GetSunLight();
    light.diffuse = ColourArgs(L, 1);
    light.specular = ColourArgs(L, 5);
    light.ambient = ColourArgs(L, 9);
    light.direction = Vector3{LuaToFloat(L, 13), LuaToFloat(L, 14), LuaToFloat(L, 15)};
    return 0;
}

int IsPlayerMoveForward(lua_State* L)
{
    CPLevel* level = ScriptLevel();
    CPCamera* camera = level ? LevelCamera(*level) : nullptr;
    CPPlayer* player = level ? LevelPlayer(*level) : nullptr;
    if (!camera || !player || !camera->GetMainCamera())
        return 0;
    // Takes the angle between the camera's view direction and the car's direction of motion.
    const Vector3 look = Normalize(LookPoint(*camera) - camera->GetMainCamera()->Eye());
    const Vector4 velocity = player->GetCarVelocity();
    const Vector3 motion = Normalize(Vector3{velocity.x, velocity.y, velocity.z});
    const auto angle = static_cast<float>(ClampedAcos(Dot(look, motion)));
    // angle + π/2 ≤ π holds when the angle is at most π/2, so motion up to 90° away from the view
    // counts as forward; a perpendicular motion gives exactly π/2 and true.
    lua_pushboolean(L, angle + kHalfPi <= kPi);
    return 1;
}

int IsPlayerMovingBackwards(lua_State* L)
{
    const CPLevel* level = ScriptLevel();
    lua_pushboolean(L, level && level->IsMovingBackwards());
    return 1;
}

int GetPlayerSplineAngle(lua_State* L)
{
    // The line the search last ended on, the scripts' own.
    CPScriptHost::SplineSearch unhosted;
    CPScriptHost* host = CPScriptHost::FromState(L);
    // Without a host, a local search stands in, so nothing is kept between calls.
    CPScriptHost::SplineSearch& search = host ? host->GetSplineSearch() : unhosted;
    CPLine*& current = search.line;
    // A truthy first argument forces the search to restart from the spline's current line.
    const bool reset = lua_gettop(L) >= 1 && lua_toboolean(L, 1);
    CPLevel* level = ScriptLevel();
    CPSpline* spline = LevelSpline(level);
    CPGameObject* player = level ? level->GetPlayer() : nullptr;
    if (!spline || !player)
        return 0;
    // A line of a level that is gone is never followed: the search starts
    // again from the spline's own current line.
    if (!search.taken || reset || !IsLineOf(*spline, current))
        current = spline->GetCurrentLine();
    search.taken = true;
    float range = 20.0f;
    const float angle = spline->FindClosestSegment(player->GetPosition(), range, 0, current, -1);
    lua_pushnumber(L, level->view.referenceHeading);
    // Two results: the level's reference heading, then the segment angle wrapped into [0, 2π).
    lua_pushnumber(L, WrapAngle(angle));
    return 2;
}

int GetSplineLineCount(lua_State* L)
{
    // Always reports one line, whatever the spline holds.
    lua_pushnumber(L, 1);
    return 1;
}

int GetSplineLinePoint(lua_State* L)
{
    const double steps = lua_tonumber(L, 1);
    CPSpline* spline = LevelSpline(ScriptLevel());
    if (!spline || !spline->GetFirstLine())
        return 0;
    const auto count =
        std::isfinite(steps) ? static_cast<std::int64_t>(std::fmod(std::trunc(steps), 1e15)) : 0;
    // The first line is checked non-null and StepLines never steps onto null, so the dereference
    // has a line.
    return PushVector(L, StepLines(*spline, spline->GetFirstLine(), count)->centre);
}

int GetClosestLineCenter(lua_State* L)
{
    // The point's z is fixed at 0; stack slot 3 is skipped and the offset comes from slot 4.
    const Vector3 point{LuaToFloat(L, 1), LuaToFloat(L, 2), 0.0f};
    const std::int32_t offset = LuaToInt(L, 4);
    CPSpline* spline = LevelSpline(ScriptLevel());
    CPLine* first = spline ? spline->GetFirstLine() : nullptr;
    if (!first)
        return 0;
    // Once round the ring at most, even if its links do not close on the
    // first line.
    std::size_t left = spline->GetLines().size();
    // The scan begins after the first line, so the first line itself is never chosen, and it stops
    // at the first centre within 20 units (400 = 20²).
    CPLine* line = first->next;
    for (; line && line != first && left > 0; line = line->next, --left) {
        const float dx = line->centre.x - point.x;
        const float dy = line->centre.y - point.y;
        if (dx * dx + dy * dy < 400.0f)
            break;
    }
    // Nothing is pushed when no line was close enough, the walk came back to the first line, or
    // the budget of one ring ran out.
    if (!line || line == first || left == 0)
        return 0;
    // The offset is negated, so a positive offset steps back to earlier lines.
    line = StepLines(*spline, line, -static_cast<std::int64_t>(offset));
    float range = 20.0f;
    // The search gets its own pointer, so the centre pushed below is always that of line.
    CPLine* searched = line;
    const float angle = spline->FindClosestSegment(point, range, 0, searched, -1);
    lua_pushnumber(L, line->centre.x);
    lua_pushnumber(L, line->centre.y);
    // Four results: the line's centre x and y, a fixed 0.5, and the segment angle less a quarter
    // turn.
    lua_pushnumber(L, 0.5);
    lua_pushnumber(L, angle - kHalfPi);
    return 4;
}

} // namespace bind
