/*
 * Decides at each call whether a sprite shows and in what grey, and writes its quad facing the
 * camera. GetVertexCount, GetIndexCount and WriteVertices each rerun UpdateVisibility, so each
 * answer follows the current camera, and each call can update m_visible and m_colour.
 * ConeBrightness measures the angle, seen from above, between the camera and the direction turned
 * by the rotation of the root object. WriteVertices takes its billboard from the inverse view,
 * placed at the owner's world position and turned about Z by the angle.
 */
#include "Render/Sprite.h"

#include <cmath>
#include <cstring>

#include "Render/ColourByte.h"
#include "Render/CurrentCamera.h"
#include "Render/PerspectiveCamera.h"
#include "core/GameObject.h"
#include "core/StringUtils.h"
#include "platform/Math.h"

namespace {

// Below this (negative) limit a sprite always shows in a fixed grey;
// between it and 0 it never shows.
constexpr float kFixedGreyLimit = -0.1f;
// Share of the brightness lost between the axis and the edge of the cone.
constexpr float kEdgeDimming = 0.7f;

Vector3 Translation(const Matrix4& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

} // namespace

std::uint32_t SpriteGrey(int level)
{
    // Only the low byte of the level counts; for example, 421 (0x1A5) keeps 0xA5 and gives
    // 0xA5A5A5A5.
    const std::uint32_t g = static_cast<std::uint32_t>(level) & 0xFFu;
    return (g << 24) | (g << 16) | (g << 8) | g;
}

CPSprite::CPSprite(float size) : m_size(size) {}

void CPSprite::SetTextureRect(float ua, float va, float ub, float vb)
{
    m_ua = ua;
    m_va = va;
    m_ub = ub;
    m_vb = vb;
}

int CPSprite::GetVertexCount() { return UpdateVisibility() ? kVertexCount : 0; }

int CPSprite::GetIndexCount() { return UpdateVisibility() ? kIndexCount : 0; }

int CPSprite::ConeBrightness() const
{
    const Vector3 eye = GetCurrentCamera()->Eye();
    const Vector3 position = Translation(m_owner->Placement().GetWorldMatrix());
    // Seen from above: the camera's height does not count.
    const Vector3 toCamera = Normalize(Vector3{eye.x - position.x, eye.y - position.y, 0.0f});

    const CPGameObject* root = m_owner;
    while (root->Tree().GetParentObject())
        root = root->Tree().GetParentObject();
    const Vector3 axis = Normalize(TransformPoint(m_direction, MatrixFromQuaternion(root->GetRotation())));

    // A camera right above the sprite gives a zero vector, so a right angle.
    const float angle = std::fabs(static_cast<float>(ClampedAcos(Dot(toCamera, axis))));
    // Written as a negated <= so that a NaN angle also counts as outside the cone.
    if (!(angle <= m_coneLimit))
        return -1;
    // For example, a limit of 1.0 and an angle of 0.5 give (1 - 0.5 × 0.7) × 255 = 165.75, which
    // becomes 165.
    return static_cast<int>((1.0f - (angle / m_coneLimit) * kEdgeDimming) * 255.0f);
}

bool CPSprite::UpdateVisibility()
{
    int level = -1;
    if (!m_owner || !GetCurrentCamera()) {
        m_visible = 0;
        return false;
    }
    if (m_coneLimit < 0.0f) {
        if (m_coneLimit <= kFixedGreyLimit)
            level = static_cast<int>(TruncatedLowByte(-m_coneLimit * 255.0f));
    } else if (m_coneLimit == 0.0f) {
        // With a limit of zero the sprite keeps whatever colour it last had.
        m_visible = 1;
        return true;
    } else {
        level = ConeBrightness();
    }
    m_visible = level >= 0 ? 1 : 0;
    if (m_visible)
        m_colour = SpriteGrey(level);
    return m_visible != 0;
}

void CPSprite::WriteVertices(CPMeshVertex* vertices, std::uint16_t* indices, std::uint16_t base, int)
{
    if (!UpdateVisibility())
        return;
    // The rotation of the inverse view turns the quad to face the camera; its translation is
    // replaced below by the sprite's position.
    Matrix4 billboard = GetCurrentCamera()->GetInverseView();
    const Vector3 position = Translation(m_owner->Placement().GetWorldMatrix());
    billboard.m[3][0] = position.x;
    billboard.m[3][1] = position.y;
    billboard.m[3][2] = position.z;
    // The Z turn is applied first, in the quad's own plane, before the billboard places it.
    billboard = RotationMatrixZ(m_angle) * billboard;

    const struct {
        float x, y, u, v;
    } corners[kVertexCount] = {
        {-m_size, -m_size, m_ua, m_va},
        {m_size, -m_size, m_ub, m_va},
        {m_size, m_size, m_ub, m_vb},
        {-m_size, m_size, m_ua, m_vb},
    };
    CPMeshVertex quad[kVertexCount] = {};
    for (int i = 0; i < kVertexCount; ++i) {
        quad[i].position = TransformPoint(Vector3{corners[i].x, corners[i].y, 0.0f}, billboard);
        quad[i].diffuse = m_colour;
        quad[i].uv1 = {corners[i].u, corners[i].v};
    }
    // The effects work in place on the local quad before it is copied out.
    if (HasEffects())
        m_effects.Apply(quad, quad, kVertexCount);
    std::memcpy(vertices, quad, sizeof(quad));

    // Two triangles, 0-2-1 and 0-3-2, offset by base; the cast back to 16 bits wraps any sum above
    // 65535.
    const std::uint16_t pattern[kIndexCount] = {0, 2, 1, 0, 3, 2};
    for (int i = 0; i < kIndexCount; ++i)
        indices[i] = static_cast<std::uint16_t>(base + pattern[i]);
}
