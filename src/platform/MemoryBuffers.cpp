/*
 * Locks and unlocks the bytes of an in-memory buffer and records what each lock may have written.
 * It remembers the index ranges that draws asked for until the next lock. It also finds which
 * device buffers are held in memory.
 */
#include "platform/MemoryBuffers.h"

#include <algorithm>
#include <cstring>

namespace platform {

// One lock at a time. A size of 0 means from the offset to the end: with length 1000, offset 200
// and size 0, end is 1000.
HResult BufferMemory::Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags,
                           ResourceOwner* owner)
{
    if (!data)
        return kInvalidCall;
    *data = nullptr;
    if (m_locked)
        return kInvalidCall;
    const std::uint64_t length = m_length;
    // The 64-bit sum cannot overflow. With offset 1200 and size 0 on length 1000, end wraps round
    // to 1000, so the offset test is the one that rejects it.
    const std::uint64_t end = static_cast<std::uint64_t>(offset) + (size == 0 ? length - offset : size);
    if (offset > length || end > length)
        return kInvalidCall;
    // A refused lock leaves the lock state, flags and count unchanged.
    if (owner && owner->RefusesLock())
        return kInvalidCall;
    m_locked = true;
    m_lastLockFlags = flags;
    ++m_lockCount;
    const auto reached = static_cast<std::uint32_t>(end);
    // A discard restarts the written range. Otherwise the range only grows: after an end of 512, a
    // lock reaching 256 keeps 512, while a discarding one sets 256 and discarded.
    if (flags & lock::kDiscard)
        m_written = {reached, true};
    else
        m_written = {std::max(m_written.end, reached), m_written.discarded};
    *data = m_bytes.get() + offset;
    return S_OK;
}

HResult BufferMemory::Unlock()
{
    if (!m_locked)
        return kInvalidCall;
    m_locked = false;
    return S_OK;
}

IndexBuffer::IndexSpan MemoryIndexBuffer::GetIndexSpan(std::uint32_t start, std::uint32_t count)
{
    // Every write goes through a lock, so a new lock may have changed any index.
    if (m_knownAtLock != GetLockCount()) {
        m_knownCount = 0;
        m_nextKnownSpan = 0;
        m_knownAtLock = GetLockCount();
    }
    for (std::size_t i = 0; i < m_knownCount; ++i) {
        const KnownSpan& known = m_knownSpans[i];
        if (known.start == start && known.count == count)
            return known.span;
    }
    // Only an exact start and count match is reused. Overlapping ranges are read again.
    const IndexSpan span = ReadIndexSpan(start, count);
    if (m_knownCount < kKnownSpans) {
        m_knownSpans[m_knownCount++] = {start, count, span};
    } else {
        // When all slots are taken they are replaced in turn, round-robin.
        m_knownSpans[m_nextKnownSpan] = {start, count, span};
        m_nextKnownSpan = (m_nextKnownSpan + 1) % kKnownSpans;
    }
    return span;
}

IndexBuffer::IndexSpan MemoryIndexBuffer::ReadIndexSpan(std::uint32_t start, std::uint32_t count) const
{
    // With a count of 0 this comes back unchanged, with lowest above highest.
    IndexSpan span{UINT32_MAX, 0};
    const std::uint8_t* bytes = GetBytes();
    for (std::uint64_t i = start; i < static_cast<std::uint64_t>(start) + count; ++i) {
        std::uint32_t index = 0;
        if (GetIndexSize() == 2) {
            std::uint16_t small = 0;
            // memcpy reads indices that may be unaligned. Any index size other than 2 is read as 4
            // bytes.
            std::memcpy(&small, bytes + i * 2, 2);
            index = small;
        } else {
            std::memcpy(&index, bytes + i * 4, 4);
        }
        span.lowest = std::min(span.lowest, index);
        span.highest = std::max(span.highest, index);
    }
    return span;
}

const MemoryVertexBuffer* AsMemory(const VertexBuffer* buffer)
{
    // dynamic_cast gives null for any buffer not held in memory.
    return dynamic_cast<const MemoryVertexBuffer*>(buffer);
}

const MemoryIndexBuffer* AsMemory(const IndexBuffer* buffer)
{
    return dynamic_cast<const MemoryIndexBuffer*>(buffer);
}

} // namespace platform
