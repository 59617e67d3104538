/*
 * Manages a ring of dynamic vertex and index buffer pairs, one pair per slot. Lock opens a range
 * of the current slot, and AddRenderable writes renderables one after another at the cursors,
 * recording each in the written map with its base vertex. Unlock closes the range, marks that slot
 * as filled and moves the ring on. The buffers are made at construction and on each reset, and
 * released on device loss. The written map, emptied only by ClearWritten, keeps a renderable from
 * being written twice and tells callers where it landed.
 */
#include "Render/PIVertexBuffer.h"

#include <algorithm>

#include "Render/Renderable.h"
#include "core/Log.h"
#include "platform/GraphicsDevice.h"

using namespace platform;

namespace {

const char* const kSourceName = "Render\\PIVertexBuffer";
constexpr int kLineCreateVertexBuffer = 58;
constexpr int kLineCreateIndexBuffer = 66;
constexpr int kLineLockVertices = 167;
constexpr int kLineLockIndices = 190;

constexpr std::uint32_t kVertexSize = sizeof(CPMeshVertex);
constexpr std::uint32_t kIndexSize = sizeof(std::uint16_t);

} // namespace

CPIVertexBuffer::CPIVertexBuffer(GraphicsDevice* device, int slotCount, int slotVertices, int slotIndices)
    : m_slotCount(std::max(slotCount, 1)), m_device(device), m_slotVertices(std::max(slotVertices, 1)),
      m_slotIndices(std::max(slotIndices, 1))
{
    // Counts below 1 are raised to 1 and logged, so the ring always has a slot and the modulo in
    // Unlock never divides by zero.
    if (slotCount < 1 || slotVertices < 1 || slotIndices < 1)
        LogLine("CPIVertexBuffer: a ring needs at least one slot of one vertex and one index; made larger");
    m_vertexBuffers.assign(static_cast<std::size_t>(m_slotCount), nullptr);
    m_indexBuffers.assign(static_cast<std::size_t>(m_slotCount), nullptr);
    CreateBuffers();
}

CPIVertexBuffer::~CPIVertexBuffer() { ReleaseBuffers(); }

bool CPIVertexBuffer::CreateBuffers()
{
    // Without a device the slot vectors stay full of nulls, so every Lock fails its null check.
    if (!m_device) {
        LogLine("CPIVertexBuffer: no graphics device; nothing can be drawn from this buffer");
        return false;
    }
    const std::uint32_t usage = usage::kDynamic | usage::kWriteOnly;
    for (int slot = 0; slot < m_slotCount; ++slot) {
        HResult result =
            m_device->CreateVertexBuffer(static_cast<std::uint32_t>(m_slotVertices) * kVertexSize, usage,
                                         kMeshVertexFormat, ResourcePool::Default, &m_vertexBuffers[slot]);
        // A failure part way through releases every buffer made so far, leaving all slots null
        // rather than a partial ring.
        if (Failed(result)) {
            ReportDXError(kSourceName, kLineCreateVertexBuffer, result);
            ReleaseBuffers();
            return false;
        }
        result =
            m_device->CreateIndexBuffer(static_cast<std::uint32_t>(m_slotIndices) * kIndexSize, usage,
                                        IndexFormat::Index16, ResourcePool::Default, &m_indexBuffers[slot]);
        if (Failed(result)) {
            ReportDXError(kSourceName, kLineCreateIndexBuffer, result);
            ReleaseBuffers();
            return false;
        }
    }
    return true;
}

void CPIVertexBuffer::ReleaseBuffers()
{
    // Unlocks first, so no cursor keeps pointing into a released buffer.
    if (m_locked)
        Unlock(true);
    for (VertexBuffer*& buffer : m_vertexBuffers) {
        if (buffer)
            buffer->Release();
        buffer = nullptr;
    }
    for (IndexBuffer*& buffer : m_indexBuffers) {
        if (buffer)
            buffer->Release();
        buffer = nullptr;
    }
}

void CPIVertexBuffer::OnLostDevice() { ReleaseBuffers(); }

void CPIVertexBuffer::OnResetDevice() { CreateBuffers(); }

bool CPIVertexBuffer::Lock(int vertexCount, int indexCount, bool lockVertices, int slot)
{
    // Only one range can be open at a time; a second Lock before Unlock fails and leaves the first
    // one untouched.
    if (m_locked)
        return false;
    if (slot < -1 || slot >= m_slotCount || vertexCount < 0 || indexCount < 0) {
        LogLine("CPIVertexBuffer::Lock: slot " + std::to_string(slot) + " of " + std::to_string(m_slotCount) +
                " or the counts " + std::to_string(vertexCount) + ", " + std::to_string(indexCount) +
                " cannot be locked");
        return false;
    }
    if (slot != -1)
        m_currentSlot = slot;
    const std::uint32_t flags = lock::kNoSysLock | (m_append ? 0u : lock::kDiscard);
    m_words[0] = m_words[1] = 0;
    m_indicesWritten = 0;
    m_verticesWritten = 0;

    VertexBuffer* vertices = m_vertexBuffers[m_currentSlot];
    IndexBuffer* indices = m_indexBuffers[m_currentSlot];
    // The pointers are null after a device loss. The index buffer is always locked, the vertex
    // buffer only when asked.
    if (!indices || (lockVertices && !vertices)) {
        LogLine("CPIVertexBuffer::Lock: the buffers are gone until the device is reset");
        return false;
    }
    void* vertexData = nullptr;
    if (lockVertices) {
        const HResult result =
            vertices->Lock(0, static_cast<std::uint32_t>(vertexCount) * kVertexSize, &vertexData, flags);
        if (Failed(result)) {
            // The index buffer is left alone, so nothing stays locked.
            ReportDXError(kSourceName, kLineLockVertices, result);
            return false;
        }
    }
    void* indexData = nullptr;
    const HResult result =
        indices->Lock(static_cast<std::uint32_t>(m_indicesWritten) * kIndexSize,
                      static_cast<std::uint32_t>(indexCount) * kIndexSize, &indexData, flags);
    if (Failed(result)) {
        ReportDXError(kSourceName, kLineLockIndices, result);
        // A failed index lock undoes the vertex lock, so the call leaves nothing locked.
        if (lockVertices)
            vertices->Unlock();
        return false;
    }
    m_vertexCursor = static_cast<CPMeshVertex*>(vertexData);
    m_indexCursor = static_cast<std::uint16_t*>(indexData);
    m_vertexStart = m_vertexCursor;
    m_indexStart = m_indexCursor;
    m_verticesLocked = lockVertices;
    // A count of 0 means the whole slot: with the default sizes, Lock(0, 0, true, -1) gives room
    // for 65536 vertices and 196608 indices. A lock without vertices has no vertex room, so
    // AddRenderable refuses.
    m_vertexRoom = lockVertices ? (vertexCount == 0 ? m_slotVertices : vertexCount) : 0;
    m_indexRoom = indexCount == 0 ? m_slotIndices : indexCount;
    m_locked = 1;
    return true;
}

void CPIVertexBuffer::Unlock(bool)
{
    if (!m_locked)
        return;
    if (m_verticesLocked && m_vertexBuffers[m_currentSlot])
        m_vertexBuffers[m_currentSlot]->Unlock();
    if (m_indexBuffers[m_currentSlot])
        m_indexBuffers[m_currentSlot]->Unlock();
    // The slot just closed becomes the filled one, and the next Lock takes the following slot;
    // with 3 slots the order runs 0, 1, 2, 0.
    m_filledSlot = m_currentSlot;
    m_currentSlot = (m_currentSlot + 1) % m_slotCount;
    m_locked = 0;
    m_verticesLocked = false;
    m_vertexCursor = m_vertexStart = nullptr;
    m_indexCursor = m_indexStart = nullptr;
    m_vertexRoom = m_indexRoom = 0;
}

bool CPIVertexBuffer::HasRoomFor(int vertexCount, int indexCount) const
{
    // The vertex count must also stay within what 16-bit indices reach since the last
    // ClearWritten, which Lock does not reset. With 65000 base vertices used, a renderable of 600
    // vertices fails, since 65600 exceeds 65536.
    return m_locked && m_verticesLocked && vertexCount >= 0 && indexCount >= 0 &&
           vertexCount <= m_vertexRoom - m_verticesWritten && indexCount <= m_indexRoom - m_indicesWritten &&
           vertexCount <= kMaxBaseVertices - m_nextBaseVertex;
}

bool CPIVertexBuffer::AddRenderable(CPRenderable& renderable, bool write)
{
    const int vertexCount = renderable.GetVertexCount();
    if (vertexCount <= 0)
        return false;
    // A renderable already in the map is refused, so each one is written at most once between
    // ClearWritten calls.
    if (m_written.Find(&renderable) >= 0)
        return false;
    if (!m_locked || !m_verticesLocked) {
        LogLine("CPIVertexBuffer::AddRenderable: no vertex range is locked; " + renderable.GetTypeName() +
                " not written");
        return false;
    }
    const int indexCount = renderable.GetIndexCount();
    if (!HasRoomFor(vertexCount, indexCount)) {
        LogLine("CPIVertexBuffer::AddRenderable: " + renderable.GetTypeName() + " of " +
                std::to_string(vertexCount) + " vertices and " + std::to_string(indexCount) +
                " indices does not fit in the locked range; not written");
        return false;
    }
    // The base vertex is recorded before writing, and the renderable's indices are offset by it. A
    // renderable that follows one of 4 vertices gets base 4, so its index 0 becomes 4.
    m_written.Insert(&renderable, m_nextBaseVertex);
    const auto base = static_cast<std::uint16_t>(m_nextBaseVertex);
    if (write) {
        // A renderable that writes less than it announced (a disabled or
        // empty mesh) leaves its indices pointing at its first vertex:
        // degenerate triangles that draw nothing, never stale indices.
        if (!renderable.WritesAllIndices())
            std::fill_n(m_indexCursor, indexCount, base);
        renderable.WriteVertices(m_vertexCursor, m_indexCursor, base, 1);
    } else {
        renderable.SkipVertices(m_vertexCursor, m_indexCursor, base);
    }
    // The cursors and counts advance by the announced counts whether or not everything was
    // written, keeping later renderables at the offsets their base vertices assume.
    m_vertexCursor += vertexCount;
    m_indexCursor += indexCount;
    m_indicesWritten += indexCount;
    m_verticesWritten += vertexCount;
    m_nextBaseVertex += vertexCount;
    return true;
}

void CPIVertexBuffer::ClearWritten()
{
    m_written.Clear();
    m_nextBaseVertex = 0;
}

int CPIVertexBuffer::FindWritten(const CPRenderable* renderable) const { return m_written.Find(renderable); }

// ---- Written map ----

std::size_t CPIVertexBuffer::WrittenMap::Home(const CPRenderable* renderable) const
{
    // The low four address bits are dropped and the rest are scrambled by a multiply and a shift.
    // The result is then masked to the table size, which stays a power of two (64 at first,
    // doubled by each Grow).
    const auto bits = reinterpret_cast<std::uintptr_t>(renderable);
    return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (m_entries.size() - 1);
}

int CPIVertexBuffer::WrittenMap::Find(const CPRenderable* renderable) const
{
    const std::size_t mask = m_entries.size() - 1;
    // Probing is linear. A slot from an older generation ends the search, because Insert fills
    // slots in probe order and no entry is removed on its own. The table is kept at most half
    // full, so such a slot is always reached.
    for (std::size_t i = Home(renderable);; i = (i + 1) & mask) {
        const Entry& entry = m_entries[i];
        if (entry.generation != m_generation)
            return -1;
        if (entry.key == renderable)
            return entry.base;
    }
}

void CPIVertexBuffer::WrittenMap::Insert(const CPRenderable* renderable, int base)
{
    // The table grows before it would pass half full, even when the key is already present. With
    // 64 entries and 32 keys held, the next insert doubles it to 128.
    if ((m_size + 1) * 2 > m_entries.size())
        Grow();
    const std::size_t mask = m_entries.size() - 1;
    std::size_t i = Home(renderable);
    while (m_entries[i].generation == m_generation && m_entries[i].key != renderable)
        i = (i + 1) & mask;
    if (m_entries[i].generation != m_generation)
        ++m_size;
    m_entries[i] = {renderable, base, m_generation};
}

void CPIVertexBuffer::WrittenMap::Clear()
{
    m_size = 0;
    // Emptying only advances the generation. Entries start at generation 0, which never matches;
    // if the counter wraps to 0, every entry is zeroed and the count restarts at 1, so no old
    // entry matches again.
    if (++m_generation != 0)
        return;
    for (Entry& entry : m_entries)
        entry.generation = 0;
    m_generation = 1;
}

void CPIVertexBuffer::WrittenMap::Grow()
{
    // A doubled table is swapped in and the live entries are reinserted. Insert cannot reach Grow
    // again here, because the new table is at most a quarter full.
    std::vector<Entry> old(m_entries.size() * 2);
    old.swap(m_entries);
    const std::uint32_t live = m_generation;
    m_size = 0;
    for (const Entry& entry : old)
        if (entry.generation == live)
            Insert(entry.key, entry.base);
}

VertexBuffer* CPIVertexBuffer::GetVertexBuffer(int slot) const
{
    return slot >= 0 && slot < m_slotCount ? m_vertexBuffers[slot] : nullptr;
}

IndexBuffer* CPIVertexBuffer::GetIndexBuffer(int slot) const
{
    return slot >= 0 && slot < m_slotCount ? m_indexBuffers[slot] : nullptr;
}
