/*
 * A shot drawn as a band from its launch point to a head that moves each frame along the shot's
 * direction. Init reads the text parameters and builds a four-vertex quad with its material, and
 * Start resets the band. Advance moves the head, tests each step against cars and may launch a
 * follow-up shot, and PlaceQuad keeps the band turned toward the camera eye.
 */
#include "game/LightningShot.h"

#include <cstdlib>

#include "Render/Material.h"
#include "Render/MaterialLibrary.h"
#include "Render/PerspectiveCamera.h"
#include "Render/RenderObject.h"
#include "core/GameClock.h"
#include "core/Log.h"
#include "game/Camera.h"
#include "game/GameImports.h"
#include "game/Level.h"
#include "game/ShotManager.h"
#include "platform/Math.h"

namespace {

// Positions in the parameter list; kHitKind is index 7, the eighth.
enum Param { kTarget, kSpeed, kPower, kWidth, kTexture, kEffect, kOption, kHitKind };

const Vector3 kUp{0.0f, 0.0f, 1.0f};

} // namespace

bool CPLightningShot::Init(const std::vector<std::string>& params)
{
    const auto text = [&](int index) {
        return index < static_cast<int>(params.size()) ? params[index] : std::string();
    };
    // A missing parameter keeps its default; one that does not parse is only logged.
    const auto number = [&](int index, float& value, const char* what) {
        if (index >= static_cast<int>(params.size()))
            return;
        if (!ParseNumber(params[index], value))
            LogLine("CPLightningShot: the " + std::string(what) + " \"" + params[index] +
                    "\" is not a number");
    };
    // Its own eight and the sound setting; the unused number may be left out.
    if (params.size() < kHitKind + 2)
        LogLine("CPLightningShot: " + std::to_string(params.size()) +
                " parameters of 9; the missing ones keep their defaults");
    // True for every target text except "enemy", an absent one included.
    m_targetIsEnemy = text(kTarget) != "enemy";
    number(kSpeed, m_speed, "speed");
    number(kPower, m_powerParameter, "power");
    number(kWidth, m_width, "width");
    m_textureName = text(kTexture);
    m_effectName = text(kEffect);
    float option = 0.0f;
    number(kOption, option, "material option");
    m_materialOption = static_cast<std::int32_t>(option);
    m_hitKind = text(kHitKind);
    // "none" empties the hit kind, so a hit launches no follow-up shot.
    if (m_hitKind == "none")
        m_hitKind.clear();
    // Built after texture, effect and option are read, since the material is looked up by them.
    BuildQuad();
    // The sound setting is the last parameter only when there is one beyond
    // the lightning's own.
    return CPShot::Init(params.size() > kHitKind + 1 ? params : std::vector<std::string>{});
}

void CPLightningShot::BuildQuad()
{
    CPRenderObject* quad = GetOwnRenderObject();
    if (!quad)
        return;
    std::vector<CPMeshVertex>& vertices = quad->GetVertices();
    vertices.assign(4, CPMeshVertex());
    // u runs from the origin end (vertices 0 and 3) to the head end (1 and 2); v runs across the
    // band.
    const Vector2 uv[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        vertices[i].uv1 = uv[i];
        vertices[i].diffuse = 0xFFFFFFFF;
        vertices[i].normal = kUp;
    }
    // Two triangles, 0-1-2 and 0-2-3, cover the quad.
    quad->GetIndices() = {0, 1, 2, 0, 2, 3};
    quad->GetWorldVertices() = vertices;
    CPMaterialLibrary* library = GetGameImports().materials;
    if (!library) {
        LogLine("CPLightningShot: no material library; the lightning has no material");
        return;
    }
    quad->SetMaterial(CPObjectPtr(library->GetMaterial(m_effectName, {m_textureName}, m_materialOption)));
}

void CPLightningShot::Start(const Vector3& position, const Vector3& direction, float value)
{
    m_travelled = 0.0f;
    CPShot::Start(position, direction, value);
    // The band is built in the frame of its origin, unturned.
    SetRotation(Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    UpdateBounds();
    m_origin = position;
    m_head = position;
    // A zero direction stays zero, so the head never moves and PlaceQuad falls back to other side
    // vectors.
    m_unitDirection = LengthSquared(direction) > 0.0f ? Normalize(direction) : Vector3{0.0f, 0.0f, 0.0f};
    // A negative launch value means the power parameter is used.
    m_power = value >= 0.0f ? value : m_powerParameter;
    if (CPRenderObject* quad = GetOwnRenderObject(); quad && quad->GetVertices().size() == 4) {
        quad->GetVertices()[1].uv1.x = 1.0f;
        quad->GetVertices()[2].uv1.x = 1.0f;
    }
    PlaceQuad();
}

// Returns -1 once the travelled length passes kMaxTravel, a NaN included by the !(<=) form, 0 on
// hitting a car, and 1 while the head moves on.
int CPLightningShot::Advance()
{
    const float step = GetFrameTime() * m_speed;
    m_travelled += step;
    if (!(m_travelled <= kMaxTravel))
        return -1;
    CPLevel* level = GameLevel();
    RayQuery ray;
    ray.origin = m_head;
    ray.direction = m_unitDirection;
    ray.length = step;
    // The ray covers only this frame's step from the head; on a hit the head stays put and the hit
    // point comes from the ray as the query left it.
    if (level && step > 0.0f && level->IntersectCars(ray)) {
        const Vector3 hitPoint = ray.origin + ray.direction * ray.length;
        if (!m_hitKind.empty()) {
            if (CPShotManager* manager = GetGameImports().shots)
                manager->Launch(m_hitKind, hitPoint, m_unitDirection, kNoLaunchValue, CPObjectPtr());
        }
        return 0;
    }
    m_head += m_unitDirection * step;
    PlaceQuad();
    return 1;
}

Vector3 CPLightningShot::EyePoint() const
{
    const CPLevel* level = GameLevel();
    const auto* camera = level ? level->GetCamera().As<CPCamera>() : nullptr;
    if (camera && camera->GetMainCamera())
        return camera->GetMainCamera()->Eye();
    // Without a camera the band lies flat, seen from above.
    return (m_origin + m_head) * 0.5f + kUp * 100.0f;
}

// The side is perpendicular to the band and to the line to the eye, so the band faces the viewer:
// axis (10,0,0) and eye offset (0,0,5) cross to (0,-50,0), giving side (0,-width,0) and a band
// 2·width wide. At Start the axis is zero, so direction × up is used, and for a vertical or zero
// direction the x axis.
void CPLightningShot::PlaceQuad()
{
    CPRenderObject* quad = GetOwnRenderObject();
    if (!quad || quad->GetVertices().size() != 4)
        return;
    const Vector3 axis = m_head - m_origin;
    const Vector3 toEye = EyePoint() - (m_origin + m_head) * 0.5f;
    Vector3 side = Cross(axis, toEye);
    if (LengthSquared(side) <= 1e-12f)
        side = Cross(m_unitDirection, kUp);
    if (LengthSquared(side) <= 1e-12f)
        side = Vector3{1.0f, 0.0f, 0.0f};
    side = Normalize(side) * m_width;
    // Relative to the shot's own position, the origin.
    const Vector3 head = axis;
    std::vector<CPMeshVertex>& v = quad->GetVertices();
    v[0].position = side;
    v[1].position = head + side;
    v[2].position = head - side;
    v[3].position = -side;
    quad->GetWorldVertices() = v;
}
