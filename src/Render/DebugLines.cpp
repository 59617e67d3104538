/*
 * Collects line segments as pairs of vertices that share one colour, and keeps a flag for whether
 * any were added since the last clear.
 */
#include "Render/DebugLines.h"

void CPDebugLines::Add(std::uint32_t color, const Vector3& from, const Vector3& to)
{
    m_present = 1;
    CPMeshVertex vertex;
    vertex.diffuse = color;
    vertex.position = from;
    m_vertices.push_back(vertex);
    vertex.position = to;
    m_vertices.push_back(vertex);
}

void CPDebugLines::Clear()
{
    m_vertices.clear();
    m_present = 0;
}
