/*
 * Lays a decal mesh onto terrain. A footprint frame built from the decal's box and placement maps
 * ground points into the decal's (s, t) range, and a CPDecalGround lays the listed terrain
 * triangles into the decal render object's vertex, world-vertex and index lists. The level's
 * terrain mesh is read once into m_decalGround by SetTerrainMesh and reused; any other mesh is
 * read again on each call. PrepareGroundDecal makes room in the lists ahead of time, and
 * AddGroundQuad takes the triangles the physics part gathered.
 */
#include <algorithm>

#include "Render/PRender.h"
#include "Render/RenderObject.h"
#include "Render/TerrainMesh.h"
#include "core/GameObject.h"
#include "core/GameObjectParts.h"
#include "platform/Math.h"

namespace {

// The frame that maps a point's (x, y) to (s, t) running 0 to 1 across the
// footprint; false when the footprint has no area.
bool FootprintFrame(const Vector3& halfExtents, const Matrix4& placement, Matrix4& toFootprint)
{
    // The box is padded by 0.1 on each side in x and y but not in z: half-extents (1, 2, 0.5) give
    // a = 1.1 and b = 2.1, a footprint of 2.2 by 4.2 before placement.
    const float a = halfExtents.x + 0.1f;
    const float b = halfExtents.y + 0.1f;
    const float c = halfExtents.z;
    // Three corners of the box's bottom face after placement; origin is to map to (0, 0), uEnd to
    // (1, 0) and vEnd to (0, 1).
    const Vector3 origin = TransformPoint(Vector3{-a, -b, -c}, placement);
    const Vector3 uEnd = TransformPoint(Vector3{a, -b, -c}, placement);
    const Vector3 vEnd = TransformPoint(Vector3{-a, b, -c}, placement);
    // Row-vector frame from (s, t) to ground x, y: rows 0 and 1 are the placed edges, row 3 the
    // corner, and z passes through. Only x and y of the corners are used, so the footprint is the
    // box's shadow on the xy plane.
    Matrix4 frame;
    frame.m[0][0] = uEnd.x - origin.x;
    frame.m[0][1] = uEnd.y - origin.y;
    frame.m[1][0] = vEnd.x - origin.x;
    frame.m[1][1] = vEnd.y - origin.y;
    frame.m[2][2] = 1.0f;
    frame.m[3][0] = origin.x;
    frame.m[3][1] = origin.y;
    frame.m[3][3] = 1.0f;
    // Fails when the placed edges span no area in xy, as when the placement turns the box's y axis
    // upright.
    return Invert(frame, toFootprint);
}

} // namespace

bool CPRender::BuildGroundDecal(const Vector3& halfExtents, const Matrix4& placement,
                                const std::int32_t* triangles, std::int32_t triangleCount,
                                const CPTerrainMesh& mesh, std::vector<CPMeshVertex>& vertices,
                                std::vector<CPMeshVertex>& worldVertices, std::vector<std::uint16_t>& indices)
{
    Matrix4 toFootprint;
    if (!FootprintFrame(halfExtents, placement, toFootprint))
        return false;
    // A null list counts as no triangles; a negative count lays none, and a count above
    // kMaxDecalTriangles is cut to it.
    const std::int32_t listed = triangles ? std::clamp(triangleCount, 0, kMaxDecalTriangles) : 0;
    // Compared by address: only the very mesh last given to SetTerrainMesh uses the prepared
    // ground.
    if (&mesh == m_terrainMesh) {
        m_decalGround.Lay(toFootprint, triangles, listed, vertices, worldVertices, indices);
        return true;
    }
    // Another mesh than the level's is read for this call alone.
    CPDecalGround ground;
    ground.Build(mesh);
    ground.Lay(toFootprint, triangles, listed, vertices, worldVertices, indices);
    return true;
}

void CPRender::SetTerrainMesh(const CPTerrainMesh* mesh)
{
    // m_decalGround is rebuilt on every change, or BuildGroundDecal would lay on ground read from
    // the previous mesh.
    m_terrainMesh = mesh;
    if (mesh)
        m_decalGround.Build(*mesh);
    else
        m_decalGround.Clear();
}

bool CPRender::PrepareGroundDecal(CPObjectPtr decalObject)
{
    const CPGameObject* decal = decalObject.As<CPGameObject>();
    if (!decal || decal->Parts().GetRenderKind() != CPGameObject::kMeshObject)
        return false;
    CPRenderObject* mesh = decal->Parts().GetRenderObject().As<CPRenderObject>();
    if (!mesh)
        return false;
    // Room for kMaxDecalTriangles in all three lists before the first AddGroundQuad.
    CPDecalGround::MakeRoom(kMaxDecalTriangles, mesh->GetVertices(), mesh->GetWorldVertices(),
                            mesh->GetIndices());
    return true;
}

bool CPRender::AddGroundQuad(CPObjectPtr decalObject, const Matrix4& placement, CPObjectPtr physicData)
{
    static_assert(kMaxDecalTriangles == CPPhysicsPart::kTerrainQuerySize,
                  "the decal reads the whole terrain-query buffer");
    const CPGameObject* decal = decalObject.As<CPGameObject>();
    const CPPhysicsPart* data = physicData.As<CPPhysicsPart>();
    // Without a level terrain mesh there is no ground to lay on, so the call fails.
    if (!decal || !data || !m_terrainMesh || decal->Parts().GetRenderKind() != CPGameObject::kMeshObject)
        return false;
    CPRenderObject* mesh = decal->Parts().GetRenderObject().As<CPRenderObject>();
    if (!mesh)
        return false;
    // The half-extents come from the decal object, but the placement is the caller's.
    return BuildGroundDecal(decal->Placement().GetBoundingBox().halfExtents, placement,
                            data->GetTerrainTriangles(), data->GetTerrainTriangleCount(), *m_terrainMesh,
                            mesh->GetVertices(), mesh->GetWorldVertices(), mesh->GetIndices());
}
