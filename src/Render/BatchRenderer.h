#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Render/StaticBatches.h"
#include "platform/Light.h"
#include "platform/MathTypes.h"

namespace platform {
class Effect;
class InstancedDraws;
class GraphicsDevice;
class Texture;
} // namespace platform

class CPBaseCamera;
class CPEffect;
class CPEffectLibrary;
class CPIVBlock;
class CPObjectPtr;
class CPTextureBlock;
struct CPStaticMesh;

// Draws the batches of a render list within one render pass: writes each
// batch's renderables into its dynamic buffer and draws them as an indexed
// triangle list of mesh vertices with the batch's material.
//
// The scene-wide values (camera, light, ambient) are set once per pass on
// the shared parameters of the effect pool; each material's effect gets
// the time and its textures. A material without a loaded effect draws with
// its first texture through the fixed pipeline.
class CPBatchRenderer {
  public:
    CPBatchRenderer(platform::GraphicsDevice& device, CPEffectLibrary* effects);

    // The pass's camera and fixed world matrix (identity when it has
    // none), the scene light and ambient colour, and the time the effects
    // see.
    void BeginPass(const CPBaseCamera& camera, const Matrix4& world, const platform::Light& light,
                   const ColorValue& ambient, float time);

    // Fills and draws one batch: one range when it fits in a slot of the
    // ring, else as many as it takes. A batch without vertices draws
    // nothing. Returns the number of ranges drawn.
    int Draw(CPIVBlock& batch);
    // Draws the static meshes of the batch's disabled mesh render objects
    // from their own device buffers, each placed by its object's transform
    // within the pass, with the batch's material. Returns the number drawn.
    int DrawStaticMeshes(CPIVBlock& batch);
    // Whether the batch's material covers what it draws over and writes
    // its depth, as the device's states and its effect's passes set them:
    // no blending, depth tested the usual way and written.
    bool DrawsOpaque(const CPIVBlock& batch) const;
    // A range whose every vertex is fully transparent, drawn with a
    // material that blends by the source's alpha and writes no depth,
    // would leave every pixel as it was: it is left out when this is on.
    void SetSkipClearRanges(bool skip) { m_skipClearRanges = skip; }
    // Runs of static meshes that share a placement are drawn merged, as
    // far as these merge them; none: part by part.
    void SetStaticBatches(CPStaticBatches* batches) { m_staticBatches = batches; }

  private:
    // What a material draws with, looked up once for all the draws of a
    // batch.
    struct MaterialDraw {
        CPEffect* effect = nullptr;
        CPTextureBlock* textures = nullptr;
        platform::Effect* fx = nullptr;
        // The fixed pipeline's texture, for a material without an effect.
        platform::Texture* fixedTexture = nullptr;
    };
    static MaterialDraw Resolve(const CPObjectPtr& material);

    // A batch's static meshes as they are drawn: the material, looked up
    // and its effect begun at the first of them.
    struct StaticDraw {
        MaterialDraw material;
        bool resolved = false;
        bool opened = false;
        bool begun = false;
        bool placed = false;
        unsigned passes = 0;
        int draws = 0;
    };
    // Static meshes merged at most into one draw.
    static constexpr std::size_t kMaxRun = 64;
    // The material's effect begun for the batch's static meshes, once.
    void OpenEffect(StaticDraw& draw);
    // Draws a range of a static mesh, placed already, with the batch's
    // material.
    void DrawStaticMesh(const CPStaticBatches::Range& range, StaticDraw& draw);
    void DrawTriangles(const CPStaticBatches::Range& range);
    static CPStaticBatches::Range Whole(const CPStaticMesh& mesh);
    // The world matrix of a mesh placed by `transform` within the pass.
    Matrix4 Placed(const Matrix4& transform) const;
    // Draws the static mesh listed at `first` and, where the device can,
    // the meshes of its shape listed right after it, each at its own
    // placement, in one call. Returns where the listing goes on.
    std::size_t DrawInstances(const std::vector<CPObjectPtr>& listed, std::size_t first, StaticDraw& draw);
    // Draws the static meshes listed from `first` that are parts of one
    // merged mesh, in the order listed, each at its own placement, in one
    // call where the device can. Returns where the listing goes on: at
    // `first` when it drew nothing (fewer than two go together).
    std::size_t DrawParts(const std::vector<CPObjectPtr>& listed, std::size_t first, StaticDraw& draw);

    void DrawRange(CPIVBlock& batch);
    // Whether every pass of the material's effect blends by the source's
    // alpha onto what is there (or adds to it) and leaves the depth alone:
    // then a fragment of alpha 0 changes no pixel.
    bool BlendsBySourceAlpha(const CPIVBlock& batch) const;
    // The draws of the bound buffers with the material's effect and
    // textures (its first texture alone without an effect).
    void DrawIndexed(const MaterialDraw& material, std::uint32_t vertexCount, std::uint32_t triangles);
    // The time and the textures the material's effect reads.
    void SetEffectValues(const MaterialDraw& material);
    // Every pass of the begun effect over the bound buffers.
    void DrawEffectPasses(platform::Effect& fx, unsigned passes, std::uint32_t vertexCount,
                          std::uint32_t triangles);
    void DrawTriangles(std::uint32_t vertexCount, std::uint32_t triangles);
    // The world matrix on the device and in the shared effect parameters.
    void SetWorld(const Matrix4& world);
    void SetSharedWorld(const Matrix4& world);

    platform::GraphicsDevice& m_device;
    CPEffectLibrary* m_effects;
    // The pool's shared effect, null without one.
    platform::Effect* m_shared = nullptr;
    CPStaticBatches* m_staticBatches = nullptr;
    bool m_skipClearRanges = false;
    // The device's instanced draws, null where it has none.
    platform::InstancedDraws* m_instanced = nullptr;
    // Whether the device reads the batches' bytes and the effects' values;
    // what it does not read is left unwritten.
    bool m_writesBytes = true;
    bool m_setsEffectValues = true;
    float m_time = 0.0f;
    Matrix4 m_view;
    Matrix4 m_projection;
    Matrix4 m_passWorld;
    // Whether the pass's world is the identity to the bit.
    bool m_passIsIdentity = true;
};
