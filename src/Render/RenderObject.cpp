/*
 * Implements the mesh render object's lifetime, its writes into a batch, instancing from a loaded
 * mesh and the world-copy refresh. SetStaticMesh keeps the renderer's list of holders in step with
 * the mesh held, and the destructor lets any mesh go through it. WriteVertices refreshes the world
 * copy only when the owner's bounds-valid flag is set and clears that flag, so later writes skip
 * the transform until the owner rebuilds its bounds again. CopyFrom instances a source and
 * registers a disabled copy's mesh with the renderer.
 */
#include "Render/RenderObject.h"

#include <algorithm>
#include <cstring>

#include "Render/PRender.h"
#include "Render/RenderImports.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "platform/Math.h"

namespace {

// Position with the translation row; a world matrix is affine, so nothing
// is divided by w.
Vector3 TransformPosition(const Vector3& p, const Matrix4& m)
{
    const Vector4 h = TransformHomogeneous(p, m);
    return {h.x, h.y, h.z};
}

} // namespace

CPRenderObject::CPRenderObject(CPGameObject* owner) : CPRenderable(true), m_owner(owner)
{
    m_transform = IdentityMatrix();
}

CPRenderObject::~CPRenderObject() { SetStaticMesh(nullptr); }

void CPRenderObject::SetStaticMesh(CPStaticMesh* mesh)
{
    // Setting the mesh already held returns early, so the holder is not taken off and put back on
    // the renderer's list.
    if (mesh == m_staticMesh)
        return;
    // Removal goes to the renderer recorded when the object was listed, not the current import, so
    // the list that holds this object is the one it leaves.
    if (m_meshHolder)
        m_meshHolder->GetStaticMeshes().RemoveStaticMeshHolder(this);
    m_meshHolder = nullptr;
    m_staticMesh = mesh;
    // The renderer that draws the mesh must know who places it.
    if (mesh && (m_meshHolder = GetRenderImports().render) != nullptr)
        m_meshHolder->GetStaticMeshes().AddStaticMeshHolder(this);
}

const Matrix4& CPRenderObject::GetTransform() const
{
    // Settling the owner's placement can copy its world matrix into m_transform, so it must run
    // before the reference is returned.
    if (m_owner)
        m_owner->Placement().SettlePlacement();
    return m_transform;
}

void CPRenderObject::ForgetStaticMesh()
{
    // Both are cleared directly rather than through SetStaticMesh, so the renderer's holder list
    // is not touched.
    m_staticMesh = nullptr;
    m_meshHolder = nullptr;
}

void CPRenderObject::WriteVertices(CPMeshVertex* vertices, std::uint16_t* indices, std::uint16_t base, int)
{
    if (IsDisabled())
        return;
    // Never more than the count the batch reserved room for.
    const std::size_t count = std::min(m_worldVertices.size(), m_vertices.size());
    if (count == 0)
        return;
    if (m_owner && m_owner->Placement().IsBoundsValid()) {
        UpdateWorldVertices();
        m_owner->Placement().SetBoundsValid(false);
    }
    if (HasEffects())
        m_effects.Apply(vertices, m_worldVertices.data(), static_cast<int>(count));
    else
        std::memcpy(vertices, m_worldVertices.data(), count * sizeof(CPMeshVertex));
    // Local indices are shifted into the batch's vertex range: with base 100, index 3 becomes 103.
    for (std::size_t i = 0; i < m_indices.size(); ++i)
        indices[i] = static_cast<std::uint16_t>(m_indices[i] + base);
}

void CPRenderObject::SkipVertices(CPMeshVertex*, std::uint16_t*, std::uint16_t)
{
    if (HasEffects() && !IsDisabled() && !m_worldVertices.empty() && !m_vertices.empty())
        m_effects.Advance();
}

void CPRenderObject::WriteIndices(std::uint16_t* indices, int, std::uint16_t& first, std::uint16_t& last)
{
    // With nothing to write, first and last keep the values the caller passed in.
    if (m_worldVertices.empty() || m_indices.empty())
        return;
    std::memcpy(indices, m_indices.data(), m_indices.size() * sizeof(std::uint16_t));
    first = m_indices.front();
    last = m_indices.back();
}

void CPRenderObject::CopyFrom(CPObjectPtr source)
{
    const CPRenderObject* other = source.As<CPRenderObject>();
    if (!other || other == this)
        return;
    m_owner = other->m_owner;
    m_vertices = other->m_vertices;
    m_worldVertices = other->m_worldVertices;
    m_indices = other->m_indices;
    SetMaterial(other->m_material);
    SetDisabled(other->IsDisabled());
    // Any mesh held before is let go and taken off the renderer's list before a disabled copy
    // registers its own.
    SetStaticMesh(nullptr);
    if (IsDisabled()) {
        m_name = other->m_name;
        if (CPRender* render = GetRenderImports().render) {
            SetStaticMesh(render->RegisterStaticMesh(m_name, m_vertices.data(), m_indices.data(),
                                                     GetVertexCount(), GetIndexCount()));
        } else {
            LogLine("CPRenderObject: no renderer to hold the static mesh \"" + m_name + "\"");
        }
    }
    m_hasEffects = other->m_hasEffects;
    m_effects = other->m_effects;
}

void CPRenderObject::UpdateWorldVertices()
{
    if (IsDisabled() || !m_owner)
        return;
    // A world copy of another length was filled wrongly; start it afresh
    // rather than write past its end.
    if (m_worldVertices.size() != m_vertices.size())
        m_worldVertices = m_vertices;
    const Matrix4& world = m_owner->Placement().GetWorldMatrix();
    for (std::size_t k = 0; k < m_vertices.size(); ++k) {
        const CPMeshVertex& local = m_vertices[k];
        CPMeshVertex& out = m_worldVertices[k];
        out.position = TransformPosition(local.position, world);
        out.normal = TransformNormal(local.normal, world);
        out.diffuse = local.diffuse;
    }
    // Only deformable bodies move their zone boxes along with the world copy.
    if (IsDeformable())
        PlaceDamageZones();
}

void CPRenderObject::TransformVertices(const Matrix4& matrix)
{
    for (CPMeshVertex& vertex : m_vertices) {
        vertex.position = TransformPosition(vertex.position, matrix);
        vertex.normal = TransformNormal(vertex.normal, matrix);
    }
}
