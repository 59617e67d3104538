// Per-frame animation work: an animated object choosing and writing a
// flip-book frame, a part animation blending its keys into its owner, and
// a particle system ticking every frame into a prototype that does nothing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Render/AnimatedObject.h"
#include "Render/Animation.h"
#include "Render/AnimationCache.h"
#include "Render/EffectManager.h"
#include "Render/ParticleSystem.h"
#include "Render/PartAnimation.h"
#include "core/FileReader.h"
#include "core/GameClock.h"
#include "core/GameObject.h"
#include "core/ServiceOverride.h"
#include "platform/FileSystem.h"
#include "platform/Math.h"

namespace {

// Copies the raw in-memory bytes of a value, so the file takes the host's byte order and the
// type's own layout.
void Append(std::string& bytes, const void* data, std::size_t size)
{
    bytes.append(static_cast<const char*>(data), size);
}

// Eight frames of `vertices` vertices each, written to a scratch file and
// read back through the cache.
CPObjectPtr LoadFlipBook(CPAnimationCache& cache, int vertices)
{
    // Layout: a 4-byte frame count and a 4-byte float rate, then for each frame a vertex count,
    // the vertices, an index count and the 16-bit indices.
    std::string bytes;
    const std::int32_t frames = 8;
    const float rate = 100.0f;
    Append(bytes, &frames, 4);
    Append(bytes, &rate, 4);
    for (int f = 0; f < frames; ++f) {
        // Positions repeat every 17 and 5 vertices, with z set to the frame number so that each
        // frame differs. For example, vertex 20 of frame 3 is (3, 0, 3).
        std::vector<CPMeshVertex> mesh(vertices);
        for (int v = 0; v < vertices; ++v)
            mesh[v].position = {float(v % 17), float(v % 5), float(f)};
        // There is one index per vertex, 0 up to vertices - 1. Both benchmark sizes, 96 and 1536,
        // fit in 16 bits.
        std::vector<std::uint16_t> indices(vertices);
        for (int i = 0; i < vertices; ++i)
            indices[i] = static_cast<std::uint16_t>(i);
        // The same count serves as the vertex count and the index count, since each vertex has
        // exactly one index.
        const std::int32_t count = vertices;
        Append(bytes, &count, 4);
        Append(bytes, mesh.data(), mesh.size() * sizeof(CPMeshVertex));
        Append(bytes, &count, 4);
        Append(bytes, indices.data(), indices.size() * 2);
    }
    // mkdtemp writes the real directory name over the XXXXXX in place. If it fails, an empty
    // pointer is returned and nothing is written.
    char folder[] = "/tmp/animbenchXXXXXX";
    if (!mkdtemp(folder))
        return CPObjectPtr();
    const std::string path = std::string(folder) + "/flipbook.bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // The reader is given only the file name, so the data root is pointed at the scratch folder
    // before the reader is built.
    platform::SetDataRoot(folder);
    CPFileReader reader("flipbook.bin", false);
    reader.Load();
    CPObjectPtr animation = cache.GetAnimation("flipbook", reader, 0xFFFFFFFF);
    // The file is removed before the folder, because the folder can only be removed once it is
    // empty.
    std::remove(path.c_str());
    std::remove(folder);
    return animation;
}

void BM_AnimatedObjectWrite(benchmark::State& state)
{
    const int vertices = static_cast<int>(state.range(0));
    CPAnimationCache cache;
    // The local cache stays installed for as long as `installed` lives, which covers the load and
    // every timed write.
    ServiceOverride<GetAnimationCache, SetAnimationCache> installed(&cache);
    CPGameObject owner("monster");
    owner.SetPosition({10, 20, 0});
    owner.UpdateBounds();
    CPAnimatedObject object;
    object.SetOwner(&owner);
    object.AddAnimation("flipbook", LoadFlipBook(cache, vertices));
    std::vector<CPMeshVertex> out(vertices);
    std::vector<std::uint16_t> indices(vertices);
    for (auto _ : state) {
        // Each iteration advances game time by one 60 Hz frame, so successive writes can pick
        // different frames.
        GetGameClock().gameTime += 1.0 / 60.0;
        const int count = object.GetVertexCount() + object.GetIndexCount();
        object.WriteVertices(out.data(), indices.data(), 100, 0);
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are vertices, so the per-item rates of the 96 and 1536 runs can be compared directly.
    state.SetItemsProcessed(state.iterations() * vertices);
}
BENCHMARK(BM_AnimatedObjectWrite)->Arg(96)->Arg(1536);

void BM_PartAnimationStep(benchmark::State& state)
{
    CPGameObject owner("door");
    CPPartAnimation animation;
    // There are three keys (an identity translation, a Z rotation of 1.0 and a translation), each
    // paired with 0.5 from the second list.
    animation.SetKeys({TranslationMatrix(0, 0, 0), RotationMatrixZ(1.0f), TranslationMatrix(1, 2, 3)},
                      {0.5f, 0.5f, 0.5f});
    // With looping on, Step keeps blending after the last key is reached.
    animation.SetLooping(true);
    animation.SetOwner(&owner);
    // A fixed frame time makes every Step advance by the same amount.
    SetFrameTime(1.0f / 60.0f);
    for (auto _ : state) {
        animation.Step();
        // Reading the owner's world matrix keeps the blend result observable.
        benchmark::DoNotOptimize(owner.Placement().GetWorldMatrix());
    }
}
BENCHMARK(BM_PartAnimationStep);

// The prototype does no work of its own, so the timing is that of the particle system and manager
// alone.
class NullPrototype : public CPEffectPrototype {
  public:
    std::uint32_t GetObjectSize() const override { return sizeof(NullPrototype); }
    std::string GetTypeName() const override { return "NullPrototype"; }
    // Only the velocity is touched, so that the spawned value stays observable.
    void SpawnInstance(CPInstanceDesc& instance) override { benchmark::DoNotOptimize(instance.velocity); }
    void ClearInstances() override {}
};

void BM_ParticleSystemTick(benchmark::State& state)
{
    CPEffectManager manager;
    ServiceOverride<GetEffectManager, SetEffectManager> installed(&manager);
    auto* prototype = new NullPrototype();
    prototype->SetUntracked(true);
    manager.RegisterPrototype("spark", prototype);
    CPEmitterDesc emitter;
    emitter.effectName = "spark";
    emitter.direction = {0.3f, 0.2f, 1.0f};
    emitter.speed = 5.0f;
    emitter.coneAngle = 40;
    emitter.spread = {0.5f, 0.5f, 0.2f};
    manager.RegisterEmitter("spark", emitter);
    CPGameObject owner("torch");
    // All three names refer to the single registered "spark" emitter.
    CPParticleSystem system(&owner, {"spark", "spark", "spark"});
    system.SetInterval(1.0f / 120.0f);
    system.Begin();
    SetFrameTime(1.0f / 60.0f); // one tick a frame
    for (auto _ : state)
        system.Step();
}
BENCHMARK(BM_ParticleSystemTick);

} // namespace
