// Per-frame work on game-object trees: a moving car-sized tree rebuilds its
// matrices and boxes, and rays are cast through a level's worth of objects.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/GameObject.h"
#include "core/ShadowMatrix.h"
#include "platform/Math.h"

namespace {

// A root with `parts` children, each with two part boxes and a shadow.
CPGameObject* MakeTree(int parts)
{
    auto* root = new CPGameObject("root");
    root->SetBoundingBox(CPBoundingBox({0, 0, 1}, {2, 1, 0.5f}));
    for (int i = 0; i < parts; ++i) {
        auto* part = new CPGameObject("part" + std::to_string(i));
        // Parts are laid out in rows of four. For example, part 5 sits at (1, 1, 0.5) and part 11
        // at (3, 2, 0.5).
        part->SetPosition({static_cast<float>(i % 4), static_cast<float>(i / 4), 0.5f});
        part->SetBoundingBox(CPBoundingBox({0, 0, 0}, {0.5f, 0.5f, 0.5f}));
        part->Placement().GetPartBoxes().push_back(CPBoundingBox({0, 0, 0}, {0.4f, 0.4f, 0.4f}));
        part->Placement().GetPartBoxes().push_back(CPBoundingBox({0, 0, 0.5f}, {0.2f, 0.2f, 0.2f}));
        root->AddChild(CPObjectPtr(part));
    }
    return root;
}

void BM_UpdateBoundsOfAMovingTree(benchmark::State& state)
{
    // A shadow matrix is set for the run and reset to a default Matrix4 at the end, so later
    // benchmarks see the default again.
    SetShadowMatrix(ShadowMatrix({0.3f, -0.2f, -1, 0}, {0, 0, -1, 0}));
    CPGameObject* root = MakeTree(static_cast<int>(state.range(0)));
    float x = 0.0f;
    for (auto _ : state) {
        // x grows by 0.01 each iteration, so the root really moves and every update works from
        // changed input.
        root->SetPosition({x += 0.01f, 2.0f, 0.0f});
        root->UpdateBounds();
        benchmark::DoNotOptimize(root->Placement().GetOwnBox().centre);
    }
    // Items are the root plus its parts, 13 per iteration for Arg 12.
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
    CPGameObject::DeleteTree(root);
    SetShadowMatrix(Matrix4{});
}
BENCHMARK(BM_UpdateBoundsOfAMovingTree)->Arg(12);

void BM_IntersectRayThroughATree(benchmark::State& state)
{
    CPGameObject* root = MakeTree(static_cast<int>(state.range(0)));
    // Bounds are computed once before the loop; the ray queries only read them.
    root->UpdateBounds();
    for (auto _ : state) {
        RayQuery ray;
        // The ray runs 100 units along +x at y 0.2, along the row where MakeTree places parts 0 to
        // 3.
        ray.origin = {-5.0f, 0.2f, 0.6f};
        ray.direction = {1.0f, 0.0f, 0.0f};
        ray.length = 100.0f;
        benchmark::DoNotOptimize(root->IntersectRay(ray));
    }
    // Items are 201 objects per iteration for Arg 200.
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
    CPGameObject::DeleteTree(root);
}
BENCHMARK(BM_IntersectRayThroughATree)->Arg(200);

} // namespace
