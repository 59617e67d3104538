#pragma once

#include <cstdint>
#include <vector>

#include "Render/DecalGround.h"
#include "Render/MeshVertex.h"
#include "core/Object.h"
#include "platform/MathTypes.h"

class CPTerrainMesh;

// The level collision mesh the renderer lays ground decals on, not owned,
// with the copy of it the decals read (CPDecalGround), and the room a
// decal object is given for the largest decal.
class CPDecalTerrain {
  public:
    // The most triangles a terrain query lists, and so a decal reads.
    static constexpr std::int32_t kMaxDecalTriangles = 1000;

    // The decals read a copy made here, so the mesh's owner clears it
    // before the mesh changes or goes, and sets it again once rebuilt.
    void SetTerrainMesh(const CPTerrainMesh* mesh);
    const CPTerrainMesh* GetTerrainMesh() const { return m_terrainMesh; }

    // Gives the decal object's mesh render object the room of the largest
    // decal a terrain query lists, so that laying it never grows its arrays
    // (a car's shadow is prepared as the car loads); false when the object
    // has no mesh render object.
    static bool PrepareGroundDecal(CPObjectPtr decalObject);

    // Lays the listed triangles of `mesh` through `toFootprint`: from the
    // copy when it is the level's mesh, from a copy made for this call
    // otherwise.
    void Lay(const CPTerrainMesh& mesh, const Matrix4& toFootprint, const std::int32_t* triangles,
             std::int32_t listed, std::vector<CPMeshVertex>& vertices,
             std::vector<CPMeshVertex>& worldVertices, std::vector<std::uint16_t>& indices);

  private:
    const CPTerrainMesh* m_terrainMesh = nullptr;
    CPDecalGround m_decalGround; // of m_terrainMesh
};
