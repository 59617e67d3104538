#pragma once

#include <cstdint>

#include "platform/GraphicsTypes.h"
#include "platform/MathTypes.h"
#include "platform/Result.h"

namespace platform {

// What a device that can offers besides GraphicsDevice: one piece of
// indexed geometry drawn at several placements in one call.
class InstancedDraws {
  public:
    // Placements one call takes at most.
    static constexpr std::uint32_t kMaxInstances = 8;

    // Draws from the bound vertex and index buffers once at each world
    // matrix, in their order, as DrawIndexedPrimitive would after the world
    // transform was set to each; the world transform is left at the last.
    // The checks are DrawIndexedPrimitive's; more than kMaxInstances
    // placements is an invalid call.
    virtual HResult DrawIndexedInstances(PrimitiveType type, std::uint32_t minIndex,
                                         std::uint32_t vertexCount, std::uint32_t startIndex,
                                         std::uint32_t primitiveCount, const Matrix4* worlds,
                                         std::uint32_t count) = 0;
    // Draws the bound range once, its vertices in `count` parts one after
    // another, each placed by its own world matrix: part i holds the
    // vertices below partEnds[i] that no part before it holds. Each
    // triangle lands where DrawIndexedPrimitive draws it after the world
    // transform was set to its part's matrix, so parts of different meshes
    // merged into one buffer go in one call; the world transform is left
    // at the last. The checks are DrawIndexedPrimitive's; no parts, or
    // more than kMaxInstances, is an invalid call.
    virtual HResult DrawIndexedParts(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                     std::uint32_t startIndex, std::uint32_t primitiveCount,
                                     const Matrix4* worlds, const std::uint32_t* partEnds,
                                     std::uint32_t count) = 0;

  protected:
    ~InstancedDraws() = default;
};

} // namespace platform
