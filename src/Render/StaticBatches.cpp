/*
 * Merges the static meshes of holders that share a material into larger meshes with their own
 * device buffers, so that runs of them can be drawn in one call. Prepare groups the mergeable
 * holders by material, MergeRuns splits each group into runs whose vertices fit 16-bit indices,
 * and Merge joins each run and records one Place per holder. The places are sorted so that Where
 * can search them by holder. At draw time, Find matches consecutive holders to consecutive parts
 * of one merged mesh. List and WriteListing gather parts of one merged mesh in any order into the
 * shared listing index buffer. Prepare clears everything first, so it has to run again whenever
 * the holders change.
 */
#include "Render/StaticBatches.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "Render/MeshVertex.h"
#include "Render/RenderObject.h"
#include "platform/GraphicsDevice.h"
#include "platform/InstancedDraws.h"

using namespace platform;

namespace {

// 0x10000 is 65536 vertices, numbered 0 to 65535, which is the most a 16-bit index can address.
constexpr std::size_t kMaxVertices = 0x10000; // what 16-bit indices reach

// A mesh whose copies on this side are whole enough to merge.
bool Mergeable(const CPStaticMesh* mesh)
{
    // The mesh needs both device buffers and positive counts, at most 65536 vertices, and local
    // copies at least as long as its counts, because Merge reads the vertices and the indices from
    // those copies.
    return mesh && mesh->vertexBuffer && mesh->indexBuffer && mesh->triangleCount > 0 &&
           mesh->vertexCount > 0 && static_cast<std::size_t>(mesh->vertexCount) <= kMaxVertices &&
           mesh->vertices.size() >= static_cast<std::size_t>(mesh->vertexCount) &&
           mesh->indices.size() >= static_cast<std::size_t>(mesh->triangleCount) * 3;
}

// Copies the bytes into a freshly locked buffer.
template <class Buffer> bool Fill(Buffer* buffer, const void* bytes, std::size_t size)
{
    void* data = nullptr;
    // When the lock fails, nothing is copied and the caller sees false.
    if (Failed(buffer->Lock(0, 0, &data, 0)))
        return false;
    std::memcpy(data, bytes, size);
    buffer->Unlock();
    return true;
}

bool MakeBuffers(GraphicsDevice& device, CPStaticMesh& mesh)
{
    // The sizes are in bytes and come from the lengths of the vectors, not from vertexCount or
    // triangleCount.
    const auto vertexBytes = static_cast<std::uint32_t>(mesh.vertices.size() * sizeof(CPMeshVertex));
    const auto indexBytes = static_cast<std::uint32_t>(mesh.indices.size() * sizeof(std::uint16_t));
    return Succeeded(device.CreateVertexBuffer(vertexBytes, usage::kWriteOnly, kMeshVertexFormat,
                                               ResourcePool::Managed, &mesh.vertexBuffer)) &&
           Succeeded(device.CreateIndexBuffer(indexBytes, usage::kWriteOnly, IndexFormat::Index16,
                                              ResourcePool::Managed, &mesh.indexBuffer)) &&
           Fill(mesh.vertexBuffer, mesh.vertices.data(), vertexBytes) &&
           Fill(mesh.indexBuffer, mesh.indices.data(), indexBytes);
}

} // namespace

void CPStaticBatches::Prepare(GraphicsDevice& device, const std::vector<CPRenderObject*>& holders)
{
    Clear();
    // A disabled set keeps nothing merged after the Clear above, so Find and List match no holder.
    if (!m_enabled)
        return;
    // The holders of each material in their order, the materials in the
    // order they first come.
    std::vector<std::pair<const CPObject*, Members>> byMaterial;
    for (const CPRenderObject* holder : holders) {
        // Null holders and meshes that are not whole enough are left out; those holders go on
        // drawing their own meshes.
        const CPStaticMesh* mesh = holder ? holder->GetStaticMesh() : nullptr;
        if (!Mergeable(mesh))
            continue;
        CPObjectPtr material;
        holder->GetMaterial(material);
        if (!material)
            continue;
        // Materials are matched by object identity, not by value; the linear search keeps them in
        // the order they first appear.
        auto found = std::find_if(byMaterial.begin(), byMaterial.end(),
                                  [&](const auto& entry) { return entry.first == material.Get(); });
        if (found == byMaterial.end())
            found = byMaterial.insert(byMaterial.end(), {material.Get(), {}});
        found->second.emplace_back(holder, mesh);
    }
    for (const auto& entry : byMaterial)
        MergeRuns(device, entry.second);
    // Where's lower_bound depends on this ordering of the places.
    std::sort(m_places.begin(), m_places.end());
    // The listing buffer is sized only once every merged mesh is known.
    MakeListingBuffer(device);
}

// Room for the largest parts of any merged mesh, as many as one call
// places: a listing never holds more.
void CPStaticBatches::MakeListingBuffer(GraphicsDevice& device)
{
    // A listing buffer is made only for a device that also offers InstancedDraws; otherwise
    // m_listing stays null and WriteListing refuses.
    if (m_merged.empty() || !dynamic_cast<InstancedDraws*>(&device))
        return;
    std::size_t room = 0;
    for (const Merged& merged : m_merged) {
        std::vector<std::uint32_t> counts;
        for (const Part& part : merged.parts)
            counts.push_back(part.indexCount);
        // Only the largest kMaxParts index counts are summed; for example, parts of 30, 90 and 60
        // indices with a limit of two parts need room for 150 indices.
        const std::size_t largest = std::min(counts.size(), Listing::kMaxParts);
        std::partial_sort(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(largest), counts.end(),
                          std::greater<>());
        std::size_t sum = 0;
        for (std::size_t i = 0; i < largest; ++i)
            sum += counts[i];
        room = std::max(room, sum);
    }
    const auto bytes = static_cast<std::uint32_t>(room * sizeof(std::uint16_t));
    if (Failed(device.CreateIndexBuffer(bytes, usage::kWriteOnly, IndexFormat::Index16, ResourcePool::Managed,
                                        &m_listing))) {
        // After a failure m_listingRoom stays 0, so List turns down any part that has indices.
        m_listing = nullptr;
        return;
    }
    m_listingRoom = static_cast<std::uint32_t>(room);
}

// A material's meshes in as many merged meshes as 16-bit indices need.
void CPStaticBatches::MergeRuns(GraphicsDevice& device, const Members& members)
{
    std::size_t begin = 0;
    std::size_t vertices = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto count = static_cast<std::size_t>(members[i].second->vertexCount);
        // A run closes before the member that would take it past 65536 vertices; for example,
        // meshes of 40000, 30000 and 20000 vertices give a run of the first mesh alone and a run
        // of the other two (50000).
        if (vertices + count > kMaxVertices) {
            Merge(device, members, begin, i);
            begin = i;
            vertices = 0;
        }
        vertices += count;
    }
    Merge(device, members, begin, members.size());
}

void CPStaticBatches::Merge(GraphicsDevice& device, const Members& members, std::size_t begin,
                            std::size_t end)
{
    // A run of one member or none gains nothing, so it is skipped and its holder is left unmerged.
    if (end - begin < 2)
        return;
    Merged merged;
    merged.mesh = std::make_unique<CPStaticMesh>();
    CPStaticMesh& mesh = *merged.mesh;
    for (std::size_t i = begin; i < end; ++i) {
        // A part draws its vertex count and the indices of its whole
        // triangles; the merged mesh keeps just those.
        const CPStaticMesh& part = *members[i].second;
        // Each part's indices are shifted by the number of vertices already merged; since a run
        // holds at most 65536 vertices, the shifted values still fit 16 bits.
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        const auto indexCount = static_cast<std::size_t>(part.triangleCount) * 3;
        merged.parts.push_back({&part, base, static_cast<std::uint32_t>(mesh.indices.size()),
                                static_cast<std::uint32_t>(indexCount)});
        mesh.vertices.insert(mesh.vertices.end(), part.vertices.begin(),
                             part.vertices.begin() + part.vertexCount);
        for (std::size_t k = 0; k < indexCount; ++k)
            mesh.indices.push_back(static_cast<std::uint16_t>(base + part.indices[k]));
    }
    // When the buffers fail, no places are recorded, so every holder of this run keeps drawing
    // alone.
    if (!MakeBuffers(device, mesh))
        return;
    mesh.vertexCount = static_cast<std::int32_t>(mesh.vertices.size());
    mesh.triangleCount = static_cast<std::int32_t>(mesh.indices.size() / 3);
    // The device keeps what it draws; the vertices here are not read again.
    mesh.vertices = {};
    const auto index = static_cast<std::uint32_t>(m_merged.size());
    for (std::size_t i = begin; i < end; ++i)
        m_places.push_back({members[i].first, index, static_cast<std::uint32_t>(i - begin)});
    m_merged.push_back(std::move(merged));
    // Clear does not reset m_made, so the count goes on across Prepare calls.
    ++m_made;
}

const CPStaticBatches::Place* CPStaticBatches::Where(const CPRenderObject* holder) const
{
    // The place is returned only when the holder matches exactly; the nearest neighbour in the
    // sort does not count.
    const auto found = std::lower_bound(m_places.begin(), m_places.end(), Place{holder, 0, 0});
    return found != m_places.end() && found->holder == holder ? &*found : nullptr;
}

std::size_t CPStaticBatches::Find(const CPRenderObject* const* holders, const CPStaticMesh* const* meshes,
                                  std::size_t count, Range* range) const
{
    // Fewer than two holders cannot be drawn any cheaper as a run.
    if (!m_enabled || count < 2)
        return 0;
    const Place* first = Where(holders[0]);
    if (!first)
        return 0;
    const Merged& merged = m_merged[first->merged];
    // A holder made where a merged one was, or drawing another mesh now,
    // is not the part that was merged.
    if (merged.parts[first->part].mesh != meshes[0])
        return 0;
    std::size_t taken = 1;
    // The run grows only while each next holder is the next part of the same merged mesh and still
    // draws the mesh that was merged.
    for (; taken < count; ++taken) {
        const std::size_t part = first->part + taken;
        const Place* place = part < merged.parts.size() ? Where(holders[taken]) : nullptr;
        if (!place || place->merged != first->merged || place->part != part ||
            merged.parts[part].mesh != meshes[taken])
            break;
    }
    if (taken < 2)
        return 0;
    const std::size_t after = first->part + taken;
    const Part& start = merged.parts[first->part];
    const CPStaticMesh& mesh = *merged.mesh;
    // Parts were appended in order, so a run of parts is one contiguous span that ends where the
    // next part begins or at the end of the mesh. For example, parts at vertices 0, 100 and 250 of
    // a 400-vertex mesh, taken two from the first, give vertices 0 to 250.
    const std::uint32_t endVertex = after < merged.parts.size()
                                        ? merged.parts[after].firstVertex
                                        : static_cast<std::uint32_t>(mesh.vertexCount);
    const std::uint32_t endIndex = after < merged.parts.size()
                                       ? merged.parts[after].firstIndex
                                       : static_cast<std::uint32_t>(mesh.triangleCount) * 3;
    range->mesh = &mesh;
    range->firstVertex = start.firstVertex;
    range->vertexCount = endVertex - start.firstVertex;
    range->firstIndex = start.firstIndex;
    // The indices of whole triangles were all that was merged, so the difference divides by 3.
    range->triangles = (endIndex - start.firstIndex) / 3;
    return taken;
}

bool CPStaticBatches::List(Listing& listing, const CPRenderObject* holder, const CPStaticMesh* mesh) const
{
    // A full listing accepts no more parts.
    if (listing.count >= Listing::kMaxParts)
        return false;
    const Place* place = Where(holder);
    // A listing holds parts of a single merged mesh, which the first part that is listed decides.
    if (!place || (listing.count > 0 && place->merged != listing.merged))
        return false;
    const Part& part = m_merged[place->merged].parts[place->part];
    // A holder made where a merged one was, or drawing another mesh now,
    // is not the part that was merged.
    if (part.mesh != mesh || listing.indices + part.indexCount > m_listingRoom)
        return false;
    const auto listed = listing.parts.begin() + static_cast<std::ptrdiff_t>(listing.count);
    // A part already in the listing is refused, so it is never drawn twice.
    if (listing.count > 0 && std::find(listing.parts.begin(), listed, place->part) != listed)
        return false;
    listing.merged = place->merged;
    listing.parts[listing.count++] = place->part;
    listing.indices += part.indexCount;
    return true;
}

bool CPStaticBatches::WriteListing(const Listing& listing, ListedDraw* out)
{
    if (!m_listing || listing.count == 0)
        return false;
    const Merged& merged = m_merged[listing.merged];
    void* data = nullptr;
    // Only as many bytes as the listed indices need are locked.
    if (Failed(m_listing->Lock(0, listing.indices * sizeof(std::uint16_t), &data, 0)))
        return false;
    auto* written = static_cast<std::uint16_t*>(data);
    // The indices are copied in listing order and keep the vertex numbering of the merged mesh, so
    // they draw against its vertex buffer.
    for (std::size_t i = 0; i < listing.count; ++i) {
        const Part& part = merged.parts[listing.parts[i]];
        const std::uint16_t* from = merged.mesh->indices.data() + part.firstIndex;
        written = std::copy(from, from + part.indexCount, written);
    }
    m_listing->Unlock();
    // The parts by where their vertices lie: a few, sorted by insertion.
    std::array<std::uint32_t, Listing::kMaxParts> order{};
    // This is an insertion sort of the listing slots by part number: order[i] is the slot of the
    // i-th lowest part.
    for (std::size_t i = 0; i < listing.count; ++i) {
        std::size_t at = i;
        for (; at > 0 && listing.parts[order[at - 1]] > listing.parts[i]; --at)
            order[at] = order[at - 1];
        order[at] = static_cast<std::uint32_t>(i);
    }
    for (std::size_t i = 0; i < listing.count; ++i) {
        const std::uint32_t part = listing.parts[order[i]];
        out->listed[i] = order[i];
        // Each end is the vertex where the following part of the merged mesh begins, or the vertex
        // count of the mesh after its last part.
        out->ends[i] = part + 1 < merged.parts.size() ? merged.parts[part + 1].firstVertex
                                                      : static_cast<std::uint32_t>(merged.mesh->vertexCount);
    }
    // The vertex span runs from the lowest listed part to the end of the highest, and it covers
    // any unlisted parts that lie between them.
    const std::uint32_t first = merged.parts[listing.parts[order[0]]].firstVertex;
    out->vertices = merged.mesh->vertexBuffer;
    out->indices = m_listing;
    out->firstVertex = first;
    out->vertexCount = out->ends[listing.count - 1] - first;
    // Every listed part brings whole triangles, so the total number of indices divides by 3.
    out->triangles = listing.indices / 3;
    return true;
}

void CPStaticBatches::Clear()
{
    m_merged.clear();
    m_places.clear();
    // The buffer is released before the pointer is dropped; later, MakeListingBuffer makes a new
    // one.
    if (m_listing)
        m_listing->Release();
    m_listing = nullptr;
    m_listingRoom = 0;
}
