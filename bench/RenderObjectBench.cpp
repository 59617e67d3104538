// Per-frame writes of render objects into a batch: a moving mesh that
// refreshes its world copy every frame, the same mesh through an effect
// chain, and camera-facing sprites. And the impacts a car body takes as it
// drives, its contacts denting it at every step.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "Render/CurrentCamera.h"
#include "Render/FadeEffect.h"
#include "Render/MovingTexEffect.h"
#include "Render/PerspectiveCamera.h"
#include "Render/RenderObject.h"
#include "Render/Sprite.h"
#include "core/GameClock.h"
#include "core/GameObject.h"
#include "core/ServiceOverride.h"
#include "platform/Math.h"

namespace {

void FillGrid(CPRenderObject& object, int vertexCount)
{
    auto& vertices = object.GetVertices();
    vertices.resize(static_cast<std::size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        vertices[i].position = {static_cast<float>(i % 32), static_cast<float>(i / 32), 0.0f};
        vertices[i].normal = {0.0f, 0.0f, 1.0f};
        vertices[i].diffuse = 0xFFFFFFFF;
    }
    object.GetWorldVertices() = vertices;
    auto& indices = object.GetIndices();
    for (int i = 0; i + 2 < vertexCount; ++i) {
        indices.push_back(static_cast<std::uint16_t>(i));
        indices.push_back(static_cast<std::uint16_t>(i + 1));
        indices.push_back(static_cast<std::uint16_t>(i + 2));
    }
}

void WriteMovingMesh(benchmark::State& state, bool withEffects)
{
    SetFrameTime(1.0f / 60.0f);
    CPGameObject owner("mesh");
    CPRenderObject object(&owner);
    FillGrid(object, static_cast<int>(state.range(0)));
    if (withEffects) {
        object.SetHasEffects(true);
        object.GetEffects().Add(std::make_unique<CPMovingTexEffect>(0.1f, 0.2f));
        object.GetEffects().Add(std::make_unique<CPFadeEffect>(0.0f));
    }
    std::vector<CPMeshVertex> vertices(object.GetVertices().size());
    std::vector<std::uint16_t> indices(object.GetIndices().size());
    float x = 0.0f;
    for (auto _ : state) {
        owner.SetPosition({x += 0.01f, 0.0f, 0.0f});
        owner.UpdateBounds();
        object.WriteVertices(vertices.data(), indices.data(), 100, 1);
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WriteMovingMesh(benchmark::State& state) { WriteMovingMesh(state, false); }
void BM_WriteMovingMeshThroughEffects(benchmark::State& state) { WriteMovingMesh(state, true); }
BENCHMARK(BM_WriteMovingMesh)->Arg(256)->Arg(4096);
BENCHMARK(BM_WriteMovingMeshThroughEffects)->Arg(256)->Arg(4096);

void BM_WriteDirectionalSprites(benchmark::State& state)
{
    CPPerspectiveCamera camera;
    camera.Eye() = {0, -20, 5};
    camera.Up() = {0, 0, 1};
    camera.FieldOfView() = 1.0f;
    camera.NearPlane() = 1.0f;
    camera.FarPlane() = 200.0f;
    camera.SetViewChanged();
    camera.SetProjectionChanged();
    camera.Update();
    ServiceOverride<GetCameraSource, SetCameraSource> installed([&camera] { return &camera; });

    const int count = static_cast<int>(state.range(0));
    std::vector<CPGameObject*> owners;
    std::vector<CPSprite*> sprites;
    for (int i = 0; i < count; ++i) {
        owners.push_back(new CPGameObject("lamp"));
        owners.back()->SetPosition({static_cast<float>(i % 10), static_cast<float>(i / 10), 2.0f});
        owners.back()->UpdateBounds();
        sprites.push_back(new CPSprite(0.5f));
        sprites.back()->SetOwner(owners.back());
        sprites.back()->SetDirection({0, -1, 0});
        sprites.back()->SetConeLimit(1.2f);
    }
    std::vector<CPMeshVertex> vertices(4 * static_cast<std::size_t>(count));
    std::vector<std::uint16_t> indices(6 * static_cast<std::size_t>(count));
    for (auto _ : state) {
        std::uint16_t base = 0;
        for (int i = 0; i < count; ++i) {
            if (sprites[i]->GetVertexCount() == 0)
                continue;
            sprites[i]->WriteVertices(&vertices[base], &indices[base / 4 * 6], base, 1);
            base = static_cast<std::uint16_t>(base + 4);
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    for (int i = 0; i < count; ++i) {
        delete sprites[i];
        delete owners[i];
    }
}
BENCHMARK(BM_WriteDirectionalSprites)->Arg(100);

// A car's body, its vertices spread over a box as wide, long and high as
// the sample's cars, driving round and struck at every step from beside
// it, towards its centre, as the collision handler strikes it.
// Argument 1 turns the car by a quaternion a ten-thousandth longer than a
// unit one, whose matrix is that far off a rotation: every impact then
// places and tests all of the zones, as before the zones were sorted in
// the car's own space.
void BM_CarImpactsAsTheCarDrives(benchmark::State& state)
{
    CPGameObject owner("car");
    CPRenderObject body(&owner);
    std::vector<CPMeshVertex>& vertices = body.GetVertices();
    vertices.resize(600);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // A fixed spread, without the random numbers the dents draw.
        const float u = static_cast<float>(i % 10) / 9.0f, v = static_cast<float>((i / 10) % 20) / 19.0f;
        const float w = static_cast<float>(i / 200) / 2.0f;
        vertices[i].position = {2.0f * u - 1.0f, 4.5f * v - 2.25f, 1.5f * w};
        vertices[i].normal = {0.0f, 0.0f, 1.0f};
    }
    body.GetWorldVertices() = vertices;
    body.PrepareDeformation();
    const bool scaled = state.range(0) != 0;
    int step = 0;
    for (auto _ : state) {
        const float heading = 0.001f * static_cast<float>(step);
        const float length = scaled ? 1.0001f : 1.0f;
        owner.SetRotation({0.0f, 0.0f, length * std::sin(0.5f * heading), length * std::cos(0.5f * heading)});
        owner.SetPosition({100.0f * std::cos(heading), 100.0f * std::sin(heading), 0.0f});
        owner.UpdateBounds();
        const Matrix4& world = owner.Placement().GetWorldMatrix();
        const float side = step % 2 == 0 ? 1.0f : -1.0f;
        // Most contacts, like those of the race, reach no zone: one in four
        // reaches in as far as the side's zones.
        const float out = step % 4 == 0 ? 2.4f : 3.0f;
        const Vector3 local{out * side, 2.0f * std::sin(0.37f * static_cast<float>(step)), 0.7f};
        const Vector3 point = TransformPoint(local, world);
        const Vector3 centre{world.m[3][0], world.m[3][1], world.m[3][2]};
        body.ApplyImpact(point, Normalize(centre - point), 0.02f);
        // Zones that took their full damage ignore impacts: start afresh
        // now and then, so the car stays one that dents.
        if (++step % 256 == 0)
            for (CPDamageZone& zone : body.GetDamageZones())
                zone.damage = 0.0f;
    }
    state.counters["zones"] = static_cast<double>(body.GetDamageZones().size());
}
BENCHMARK(BM_CarImpactsAsTheCarDrives)->Arg(0)->Arg(1);

} // namespace
