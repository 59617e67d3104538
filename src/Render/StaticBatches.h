#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Render/StaticMesh.h"
#include "platform/InstancedDraws.h"

namespace platform {
class GraphicsDevice;
class IndexBuffer;
} // namespace platform

class CPRenderObject;

// The static meshes of a level merged, material by material, into a few
// large meshes as the level loads, so that the parts a frame draws one
// after another with one material and one placement go to the device in
// one draw. A merged mesh holds its parts' vertices in the order their
// holders came and their indices moved by where each part's vertices
// begin; parts drawn one after another in that order are one range of it,
// which makes the very triangles of the parts' own draws in the same order.
// A device that draws parts each at its own placement also gets the parts
// of one merged mesh that a frame lists, in any order and with others left
// out, in one call: their indices, in the order listed, are written into a
// buffer kept for that. Nothing is merged while frames draw: holders that
// come later draw part by part.
class CPStaticBatches {
  public:
    CPStaticBatches() = default;
    CPStaticBatches(const CPStaticBatches&) = delete;
    CPStaticBatches& operator=(const CPStaticBatches&) = delete;
    ~CPStaticBatches() { Clear(); }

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

    // With merging and instancing on, parts of one merged mesh listed one
    // after another, in any order, go in one call where the device draws
    // parts.
    bool IsListingParts() const { return IsInstancing() && m_listingParts; }
    void SetListingParts(bool listing) { m_listingParts = listing; }

    // Parts of one merged mesh as a frame lists them, as many as one call
    // of the device places.
    struct Listing {
        static constexpr std::size_t kMaxParts = platform::InstancedDraws::kMaxInstances;
        std::uint32_t merged = 0;
        std::size_t count = 0;
        std::array<std::uint32_t, kMaxParts> parts{}; // in the order listed
        std::uint32_t indices = 0;
    };
    // The draw of a listing: the merged vertices from the first part to
    // the last, the listed parts' indices in the order listed, and the
    // parts in the order of their vertices: which listed one each is and
    // where its vertices end.
    struct ListedDraw {
        platform::VertexBuffer* vertices = nullptr;
        platform::IndexBuffer* indices = nullptr;
        std::uint32_t firstVertex = 0;
        std::uint32_t vertexCount = 0;
        std::uint32_t triangles = 0;
        std::array<std::uint32_t, Listing::kMaxParts> listed{};
        std::array<std::uint32_t, Listing::kMaxParts> ends{};
    };
    // Adds the holder's mesh to the listing when it is a part of the merged
    // mesh the listing's parts are of (of any, for the first), not listed
    // yet, and its indices still fit; false, the listing unchanged, else.
    bool List(Listing& listing, const CPRenderObject* holder, const CPStaticMesh* mesh) const;
    // Writes the listed parts' indices, in the order listed, into the
    // buffer kept for that, and tells how to draw them. False when there
    // is no such buffer (the device draws no parts) or it cannot be
    // written.
    bool WriteListing(const Listing& listing, ListedDraw* out);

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
        std::uint32_t indexCount = 0;
    };
    struct Merged {
        // Its indices stay on this side too: a listing copies its parts'.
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
    void MakeListingBuffer(platform::GraphicsDevice& device);

    std::vector<Merged> m_merged;
    std::vector<Place> m_places; // sorted by holder
    std::size_t m_made = 0;
    // The listed parts' indices of the last listing drawn; null where the
    // device draws no parts.
    platform::IndexBuffer* m_listing = nullptr;
    std::uint32_t m_listingRoom = 0; // indices
    bool m_enabled = false;
    bool m_instancing = true;
    bool m_listingParts = true;
};
