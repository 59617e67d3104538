/*
 * Registers each static mesh once under its lower-cased name: it makes managed device buffers for
 * the mesh, keeps copies of its vertices and indices, and records its bounding box. A mesh whose
 * bytes match one registered before is linked to that earlier mesh. The table also keeps the list
 * of holders, with a counter that rises whenever the list changes. Releasing the meshes makes
 * every holder forget its mesh before any buffer goes.
 */
#include "Render/StaticMeshTable.h"

#include <algorithm>
#include <cstring>

#include "Render/RenderList.h"
#include "Render/RenderObject.h"
#include "core/Log.h"
#include "platform/GraphicsDevice.h"
#include "platform/Math.h"

using namespace platform;

namespace {

// The failure reports name the renderer's source, where the meshes began.
const char* const kSourceName = "Render\\PRender";
// Report lines of the static-mesh calls that can fail.
constexpr int kLineCreateVertexBuffer = 322;
constexpr int kLineCreateIndexBuffer = 325;
constexpr int kLineLockIndexBuffer = 330;
constexpr int kLineLockVertexBuffer = 333;

// Only ASCII capitals change, so "Wheel" and "WHEEL" find the same entry; every other byte is kept
// as it is.
std::string LowerCase(const std::string& text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// FNV-1a over the bytes: meshes of one shape hash alike.
std::uint64_t HashBytes(const void* data, std::size_t size, std::uint64_t hash)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

// Two meshes can hash alike without being alike, so this decides: sizes first, then the raw bytes
// of both arrays.
bool SameBytes(const CPStaticMesh& a, const CPStaticMesh& b)
{
    return a.vertices.size() == b.vertices.size() && a.indices.size() == b.indices.size() &&
           std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(CPMeshVertex)) == 0 &&
           std::memcmp(a.indices.data(), b.indices.data(), a.indices.size() * sizeof(std::uint16_t)) == 0;
}

} // namespace

CPStaticMesh* CPStaticMeshTable::RegisterStaticMesh(GraphicsDevice* device, const std::string& name,
                                                    const CPMeshVertex* vertices,
                                                    const std::uint16_t* indices, std::int32_t vertexCount,
                                                    std::int32_t indexCount)
{
    // An existing name returns its mesh and ignores the new geometry, even when it differs; no
    // buffers are made.
    const std::string key = LowerCase(name);
    const auto found = m_staticMeshes.find(key);
    if (found != m_staticMeshes.end())
        return found->second.get();
    // The bound on vertexCount keeps the vertex byte count below 2^31.
    if (!device || !vertices || !indices || vertexCount <= 0 || indexCount <= 0 ||
        vertexCount > 0x7FFFFFFF / static_cast<std::int32_t>(sizeof(CPMeshVertex))) {
        LogLine("RegisterStaticMesh: mesh \"" + name + "\" has no usable geometry");
        return nullptr;
    }

    // Until it is stored, the unique_ptr owns the mesh, so every early return destroys it and
    // releases whichever buffers were already made.
    auto mesh = std::make_unique<CPStaticMesh>();
    const auto vertexBytes = static_cast<std::uint32_t>(vertexCount) * sizeof(CPMeshVertex);
    const auto indexBytes = static_cast<std::uint32_t>(indexCount) * sizeof(std::uint16_t);
    HResult result = device->CreateVertexBuffer(vertexBytes, usage::kWriteOnly, kMeshVertexFormat,
                                                ResourcePool::Managed, &mesh->vertexBuffer);
    if (Failed(result)) {
        ReportDXError(kSourceName, kLineCreateVertexBuffer, result);
        return nullptr;
    }
    result = device->CreateIndexBuffer(indexBytes, usage::kWriteOnly, IndexFormat::Index16,
                                       ResourcePool::Managed, &mesh->indexBuffer);
    if (Failed(result)) {
        ReportDXError(kSourceName, kLineCreateIndexBuffer, result);
        return nullptr;
    }

    void* indexData = nullptr;
    result = mesh->indexBuffer->Lock(0, 0, &indexData, 0);
    if (Failed(result)) {
        ReportDXError(kSourceName, kLineLockIndexBuffer, result);
        return nullptr;
    }
    void* vertexData = nullptr;
    result = mesh->vertexBuffer->Lock(0, 0, &vertexData, 0);
    // The index buffer is already locked here, so it is unlocked before giving up.
    if (Failed(result)) {
        mesh->indexBuffer->Unlock();
        ReportDXError(kSourceName, kLineLockVertexBuffer, result);
        return nullptr;
    }
    std::memcpy(vertexData, vertices, vertexBytes);
    std::memcpy(indexData, indices, indexBytes);
    // FindShape hashes and compares these copies, not the device buffers.
    mesh->vertices.assign(vertices, vertices + vertexCount);
    mesh->indices.assign(indices, indices + indexCount);
    mesh->indexBuffer->Unlock();
    mesh->vertexBuffer->Unlock();

    mesh->vertexCount = vertexCount;
    // Rounds down: 10 indices give 3 triangles.
    mesh->triangleCount = indexCount / 3;
    // The box starts at the first vertex, which exists because vertexCount > 0 was checked above;
    // the loop then widens it one component at a time.
    mesh->minimum = mesh->maximum = vertices[0].position;
    for (const CPMeshVertex& vertex : mesh->vertices) {
        mesh->minimum = ComponentMin(mesh->minimum, vertex.position);
        mesh->maximum = ComponentMax(mesh->maximum, vertex.position);
    }
    // This must follow the copies above, since it reads them.
    FindShape(*mesh);
    // The pointer is taken before the unique_ptr moves into the map; it stays valid because the
    // map owns the mesh by pointer.
    CPStaticMesh* registered = mesh.get();
    m_staticMeshes.emplace(key, std::move(mesh));
    return registered;
}

// Every mesh that shares the hash is a candidate, and the first one with identical bytes becomes
// this mesh's shape. With no match, this mesh keeps shape == this and is recorded as the first of
// its shape.
void CPStaticMeshTable::FindShape(CPStaticMesh& mesh)
{
    // The FNV-1a 64-bit offset basis.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    hash = HashBytes(mesh.vertices.data(), mesh.vertices.size() * sizeof(CPMeshVertex), hash);
    hash = HashBytes(mesh.indices.data(), mesh.indices.size() * sizeof(std::uint16_t), hash);
    const auto candidates = m_shapes.equal_range(hash);
    for (auto it = candidates.first; it != candidates.second; ++it) {
        if (SameBytes(*it->second, mesh)) {
            mesh.shape = it->second;
            return;
        }
    }
    m_shapes.emplace(hash, &mesh);
}

void CPStaticMeshTable::ReleaseStaticMeshes()
{
    // Nobody may go on drawing a mesh that is about to go.
    for (CPRenderObject* holder : m_staticMeshHolders)
        holder->ForgetStaticMesh();
    m_staticMeshHolders.clear();
    // Bumped even when no holder was listed, so anything that compares GetHolderChanges sees a
    // change.
    ++m_holderChanges;
    for (auto& entry : m_staticMeshes)
        entry.second->ReleaseBuffers();
    // m_shapes points into the meshes freed on the next line, so it is emptied with them.
    m_shapes.clear();
    m_staticMeshes.clear();
}

const CPStaticMesh* CPStaticMeshTable::FindStaticMesh(const std::string& name) const
{
    const auto found = m_staticMeshes.find(LowerCase(name));
    return found == m_staticMeshes.end() ? nullptr : found->second.get();
}

void CPStaticMeshTable::AddStaticMeshHolder(CPRenderObject* holder)
{
    // Null and duplicate holders are ignored, and a duplicate leaves the counter as it is. The
    // search is linear in the number of holders.
    if (holder && std::find(m_staticMeshHolders.begin(), m_staticMeshHolders.end(), holder) ==
                      m_staticMeshHolders.end()) {
        m_staticMeshHolders.push_back(holder);
        ++m_holderChanges;
        // The render list makes room for the new count only when m_sceneList really is a
        // CPRenderList.
        if (auto* list = m_sceneList.As<CPRenderList>())
            list->PrepareStaticMeshes(m_staticMeshHolders.size());
    }
}

void CPStaticMeshTable::RemoveStaticMeshHolder(CPRenderObject* holder)
{
    // Removing a holder that is not listed does nothing. Erasing keeps the others in their order.
    const auto found = std::find(m_staticMeshHolders.begin(), m_staticMeshHolders.end(), holder);
    if (found != m_staticMeshHolders.end()) {
        m_staticMeshHolders.erase(found);
        ++m_holderChanges;
    }
}
