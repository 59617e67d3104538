#pragma once

#include <cstdint>
#include <vector>

#include "Render/MeshVertex.h"

// The frame's debug lines, which the renderer holds: pairs of vertices in
// world space, which the frame draws after the scene and empties.
class CPDebugLines {
  public:
    void Add(std::uint32_t color, const Vector3& from, const Vector3& to);
    const std::vector<CPMeshVertex>& GetVertices() const { return m_vertices; }
    bool HasLines() const { return m_present != 0; }
    void Clear();

  private:
    std::uint8_t m_present = 0;
    std::vector<CPMeshVertex> m_vertices;
};
