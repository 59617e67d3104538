#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Render/StaticMesh.h"

namespace platform {
class GraphicsDevice;
}

class CPRenderObject;

// The static meshes of a level merged, material by material, into a few
// large meshes as the level loads, so that the parts a frame draws one
// after another with one material and one placement go to the device in
// one draw. A merged mesh holds its parts' vertices in the order their
// holders came and their indices moved by where each part's vertices
// begin; parts drawn one after another in that order are one range of it,
// which makes the very triangles of the parts' own draws in the same order.
// Nothing is merged while frames draw: holders that come later draw part
// by part.
class CPStaticBatches {
  public:
    // What one draw of a merged mesh takes: its buffers, the vertices the
    // range uses and its indices.
    struct Range {
        const CPStaticMesh* mesh = nullptr;
        std::uint32_t firstVertex = 0;
        std::uint32_t vertexCount = 0;
        std::uint32_t firstIndex = 0;
        std::uint32_t triangles = 0;
    };

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // With merging on, one mesh listed several times in a row, each at its
    // own placement, goes in one draw where the device can draw instances.
    bool IsInstancing() const { return m_enabled && m_instancing; }
    void SetInstancing(bool instancing) { m_instancing = instancing; }

    // Merges the meshes of the holders (in their order, each with the
    // material of its object): those of one material, as many as 16-bit
    // indices reach, into one mesh. What was merged before goes first.
    // Does nothing while merging is off.
    void Prepare(platform::GraphicsDevice& device, const std::vector<CPRenderObject*>& holders);
    // The longest stretch from the start of the given parts (each holder
    // with the mesh it draws) that one merged mesh holds one after another
    // in its order: how many parts it takes, at least two, with the range
    // to draw; 0 when there is none.
    std::size_t Find(const CPRenderObject* const* holders, const CPStaticMesh* const* meshes,
                     std::size_t count, Range* range) const;
    // Lets every merged mesh go; their parts are about to.
    void Clear();
    std::size_t GetMergedCount() const { return m_merged.size(); }
    // Merged meshes made since the renderer was made: a frame makes none.
    std::size_t GetMadeCount() const { return m_made; }

  private:
    struct Part {
        const CPStaticMesh* mesh = nullptr;
        std::uint32_t firstVertex = 0;
        std::uint32_t firstIndex = 0;
    };
    struct Merged {
        std::unique_ptr<CPStaticMesh> mesh;
        std::vector<Part> parts;
    };
    // Where a holder's mesh is in the merged meshes.
    struct Place {
        const CPRenderObject* holder;
        std::uint32_t merged;
        std::uint32_t part;
        bool operator<(const Place& other) const { return holder < other.holder; }
    };
    // A material's holders with the meshes they draw, in their order.
    using Members = std::vector<std::pair<const CPRenderObject*, const CPStaticMesh*>>;

    void MergeRuns(platform::GraphicsDevice& device, const Members& members);
    void Merge(platform::GraphicsDevice& device, const Members& members, std::size_t begin, std::size_t end);
    const Place* Where(const CPRenderObject* holder) const;

    std::vector<Merged> m_merged;
    std::vector<Place> m_places; // sorted by holder
    std::size_t m_made = 0;
    bool m_enabled = false;
    bool m_instancing = true;
};
