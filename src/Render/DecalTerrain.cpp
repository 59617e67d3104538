/*
 * Keeps the level's terrain mesh alongside a decal-ground copy built from it. Decal triangles are
 * laid from that copy, or from a temporary copy when the mesh is another one.
 */
#include "Render/DecalTerrain.h"

#include "Render/RenderObject.h"
#include "Render/TerrainMesh.h"
#include "core/GameObject.h"

void CPDecalTerrain::SetTerrainMesh(const CPTerrainMesh* mesh)
{
    m_terrainMesh = mesh;
    // A null mesh clears the copy instead of building it, so no decal reads from the old mesh.
    if (mesh)
        m_decalGround.Build(*mesh);
    else
        m_decalGround.Clear();
}

bool CPDecalTerrain::PrepareGroundDecal(CPObjectPtr decalObject)
{
    const CPGameObject* decal = decalObject.As<CPGameObject>();
    // Only a game object whose parts render as a mesh object can take a ground decal.
    if (!decal || decal->Parts().GetRenderKind() != CPGameObject::kMeshObject)
        return false;
    CPRenderObject* mesh = decal->Parts().GetRenderObject().As<CPRenderObject>();
    if (!mesh)
        return false;
    // Makes room in the render object's vertex, world-vertex and index arrays for
    // kMaxDecalTriangles triangles, the most a terrain query lists.
    CPDecalGround::MakeRoom(kMaxDecalTriangles, mesh->GetVertices(), mesh->GetWorldVertices(),
                            mesh->GetIndices());
    return true;
}

void CPDecalTerrain::Lay(const CPTerrainMesh& mesh, const Matrix4& toFootprint, const std::int32_t* triangles,
                         std::int32_t listed, std::vector<CPMeshVertex>& vertices,
                         std::vector<CPMeshVertex>& worldVertices, std::vector<std::uint16_t>& indices)
{
    // The meshes are compared by address, so only the exact mesh last set uses the prebuilt copy.
    if (&mesh == m_terrainMesh) {
        m_decalGround.Lay(toFootprint, triangles, listed, vertices, worldVertices, indices);
        return;
    }
    // Another mesh than the level's is read for this call alone.
    CPDecalGround ground;
    ground.Build(mesh);
    ground.Lay(toFootprint, triangles, listed, vertices, worldVertices, indices);
}
