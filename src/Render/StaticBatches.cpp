#include "Render/StaticBatches.h"

#include <algorithm>
#include <cstring>

#include "Render/MeshVertex.h"
#include "platform/GraphicsDevice.h"

using namespace platform;

namespace {

bool SameRun(const std::vector<const CPStaticMesh*>& known, const CPStaticMesh* const* parts,
             std::size_t count)
{
    return known.size() == count && std::equal(known.begin(), known.end(), parts);
}

// Copies the bytes into a freshly locked buffer.
template <class Buffer> bool Fill(Buffer* buffer, const void* bytes, std::size_t size)
{
    void* data = nullptr;
    if (Failed(buffer->Lock(0, 0, &data, 0)))
        return false;
    std::memcpy(data, bytes, size);
    buffer->Unlock();
    return true;
}

} // namespace

const CPStaticBatches::Merged* CPStaticBatches::Lookup(const CPStaticMesh* const* parts,
                                                       std::size_t count) const
{
    for (const Merged& merged : m_merged)
        if (SameRun(merged.parts, parts, count))
            return &merged;
    return nullptr;
}

const CPStaticMesh* CPStaticBatches::Find(GraphicsDevice& device, const CPStaticMesh* const* parts,
                                          std::size_t count)
{
    if (!m_enabled || count < 2)
        return nullptr;
    if (const Merged* merged = Lookup(parts, count))
        return merged->mesh.get();
    for (const auto& refused : m_refused)
        if (SameRun(refused, parts, count))
            return nullptr;
    std::vector<const CPStaticMesh*> run(parts, parts + count);
    std::unique_ptr<CPStaticMesh> mesh = m_merged.size() < kMaxMerged ? Make(device, parts, count) : nullptr;
    if (!mesh) {
        if (m_refused.size() < kMaxMerged)
            m_refused.push_back(std::move(run));
        return nullptr;
    }
    m_merged.push_back({std::move(run), std::move(mesh)});
    return m_merged.back().mesh.get();
}

std::unique_ptr<CPStaticMesh> CPStaticBatches::Make(GraphicsDevice& device, const CPStaticMesh* const* parts,
                                                    std::size_t count)
{
    auto mesh = std::make_unique<CPStaticMesh>();
    for (std::size_t i = 0; i < count; ++i) {
        const CPStaticMesh& part = *parts[i];
        // A part draws its vertex count and the indices of its whole
        // triangles; the merged mesh keeps just those.
        const std::size_t base = mesh->vertices.size();
        const auto indexCount = static_cast<std::size_t>(part.triangleCount) * 3;
        if (part.vertices.size() < static_cast<std::size_t>(part.vertexCount) ||
            part.indices.size() < indexCount)
            return nullptr;
        mesh->vertices.insert(mesh->vertices.end(), part.vertices.begin(),
                              part.vertices.begin() + part.vertexCount);
        for (std::size_t k = 0; k < indexCount; ++k) {
            const std::size_t index = base + part.indices[k];
            if (index > 0xFFFF)
                return nullptr;
            mesh->indices.push_back(static_cast<std::uint16_t>(index));
        }
    }
    if (mesh->vertices.empty() || mesh->indices.empty() || mesh->vertices.size() > 0x10000)
        return nullptr;
    const auto vertexBytes = static_cast<std::uint32_t>(mesh->vertices.size() * sizeof(CPMeshVertex));
    const auto indexBytes = static_cast<std::uint32_t>(mesh->indices.size() * sizeof(std::uint16_t));
    if (Failed(device.CreateVertexBuffer(vertexBytes, usage::kWriteOnly, kMeshVertexFormat,
                                         ResourcePool::Managed, &mesh->vertexBuffer)) ||
        Failed(device.CreateIndexBuffer(indexBytes, usage::kWriteOnly, IndexFormat::Index16,
                                        ResourcePool::Managed, &mesh->indexBuffer)) ||
        !Fill(mesh->vertexBuffer, mesh->vertices.data(), vertexBytes) ||
        !Fill(mesh->indexBuffer, mesh->indices.data(), indexBytes))
        return nullptr;
    mesh->vertexCount = static_cast<std::int32_t>(mesh->vertices.size());
    mesh->triangleCount = static_cast<std::int32_t>(mesh->indices.size() / 3);
    return mesh;
}

void CPStaticBatches::Clear()
{
    m_merged.clear();
    m_refused.clear();
}
