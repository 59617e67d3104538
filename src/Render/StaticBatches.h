#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Render/StaticMesh.h"

namespace platform {
class GraphicsDevice;
}

// Static meshes that a frame draws one after another with one material
// and one placement (the scenery's pieces, the parts of a car) merged into
// one mesh, so they go to the device in one draw. A merged mesh holds the
// parts' vertices in their order and their indices moved by where each
// part's vertices begin, so the merged draw makes the very triangles of
// the parts' draws in the same order. It is made the first time its run of
// parts draws and kept until the registered meshes go.
class CPStaticBatches {
  public:
    // Merged meshes kept at most: a run seen beyond them draws part by part.
    static constexpr std::size_t kMaxMerged = 256;

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    // The merged mesh of those parts in that order; null when merging is
    // off, the run has fewer than two parts, it would not fit 16-bit
    // indices, or no mesh can be made on the device.
    const CPStaticMesh* Find(platform::GraphicsDevice& device, const CPStaticMesh* const* parts,
                             std::size_t count);
    // Lets every merged mesh go; their parts are about to.
    void Clear();
    std::size_t GetMergedCount() const { return m_merged.size(); }

  private:
    struct Merged {
        std::vector<const CPStaticMesh*> parts;
        std::unique_ptr<CPStaticMesh> mesh;
    };
    const Merged* Lookup(const CPStaticMesh* const* parts, std::size_t count) const;
    static std::unique_ptr<CPStaticMesh> Make(platform::GraphicsDevice& device,
                                              const CPStaticMesh* const* parts, std::size_t count);

    std::vector<Merged> m_merged;
    // Runs that cannot be merged, so they are not tried every frame.
    std::vector<std::vector<const CPStaticMesh*>> m_refused;
    bool m_enabled = false;
};
