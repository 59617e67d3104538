// Static meshes registered under different names with the very same bytes
// (a car's four wheels) are one shape: a device that draws instances gets
// the placements of the same shape listed one after another in one call;
// meshes of one material that the level merged, listed one after another in
// any order, go in one call in parts, each at its own placement, their
// triangles in the order listed; every other mesh alone.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Render/PerspectiveCamera.h"
#include "Render/RenderList.h"
#include "Render/RenderObject.h"
#include "RenderTestFiles.h"
#include "SceneObjects.h"
#include "core/GameSettings.h"
#include "platform/InstancedDraws.h"
#include "platform/Math.h"
#include "platform/MemoryBuffers.h"

using namespace platform;

namespace {

// Keeps the placements of each instanced call and of each call in parts,
// with the indices a call in parts draws; its other draws are the headless
// device's.
class InstancingDevice : public HeadlessGraphicsDevice, public InstancedDraws {
  public:
    HResult SetIndices(IndexBuffer* buffer) override
    {
        bound = dynamic_cast<MemoryIndexBuffer*>(buffer);
        return HeadlessGraphicsDevice::SetIndices(buffer);
    }
    HResult DrawIndexedInstances(PrimitiveType, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                 const Matrix4* worlds, std::uint32_t count) override
    {
        calls.emplace_back(worlds, worlds + count);
        return S_OK;
    }
    HResult DrawIndexedParts(PrimitiveType, std::uint32_t, std::uint32_t, std::uint32_t startIndex,
                             std::uint32_t triangles, const Matrix4* worlds, const std::uint32_t* ends,
                             std::uint32_t count) override
    {
        partCalls.emplace_back(worlds, worlds + count);
        partEnds.emplace_back(ends, ends + count);
        const auto* indices = bound ? reinterpret_cast<const std::uint16_t*>(bound->GetBytes()) : nullptr;
        partIndices.emplace_back();
        for (std::uint32_t i = 0; indices && i < triangles * 3; ++i)
            partIndices.back().push_back(indices[startIndex + i]);
        return S_OK;
    }
    std::vector<std::vector<Matrix4>> calls;
    std::vector<std::vector<Matrix4>> partCalls;
    std::vector<std::vector<std::uint32_t>> partEnds;
    std::vector<std::vector<std::uint16_t>> partIndices;
    const MemoryIndexBuffer* bound = nullptr;
};

class InstancedShapes : public ::testing::Test {
  protected:
    InstancedShapes()
    {
        GetGameSettings().screenWidth = 640;
        GetGameSettings().screenHeight = 480;
        render.InitDeviceState();
        render.SetSceneObject(&list);
        render.SetDefaultCamera();
    }
    ~InstancedShapes() override { render.SetSceneObject(CPObjectPtr()); }

    // A square in the y-z plane of the given side, registered under the
    // name as a static mesh and placed at the point.
    CPGameObject* Part(const std::string& name, float side, const Vector3& at)
    {
        CPGameObject* object = scene.Mesh(name, material, 4, {0, 1, 2, 0, 2, 3});
        auto* mesh = object->Parts().GetRenderObject().As<CPRenderObject>();
        auto& vertices = mesh->GetVertices();
        vertices[0].position = {0, 0, 0};
        vertices[1].position = {0, side, 0};
        vertices[2].position = {0, side, side};
        vertices[3].position = {0, 0, side};
        mesh->SetStaticMesh(
            render.RegisterStaticMesh(name, vertices.data(), mesh->GetIndices().data(), 4, 6));
        mesh->SetDisabled(true);
        mesh->SetTransform(TranslationMatrix(at.x, at.y, at.z));
        return object;
    }
    static const CPStaticMesh* MeshOf(const CPGameObject* object)
    {
        return object->Parts().GetRenderObject().As<CPRenderObject>()->GetStaticMesh();
    }

    // The y of each call's placements.
    static std::vector<std::vector<float>> Placements(const std::vector<std::vector<Matrix4>>& calls)
    {
        std::vector<std::vector<float>> ys;
        for (const auto& call : calls) {
            ys.emplace_back();
            for (const Matrix4& world : call)
                ys.back().push_back(world.m[3][1]);
        }
        return ys;
    }

    // The frame of the listed objects: its plain indexed draws, and the y
    // of the placements of each instanced call and of each call in parts.
    std::size_t DrawFrame(const std::vector<CPGameObject*>& listed,
                          std::vector<std::vector<float>>* instanced, std::vector<std::vector<float>>* parts)
    {
        device.calls.clear();
        device.partCalls.clear();
        device.partEnds.clear();
        device.partIndices.clear();
        for (CPGameObject* object : listed)
            list.AddObjectTree(object);
        EXPECT_TRUE(render.RenderFrame(0.0f));
        *instanced = Placements(device.calls);
        *parts = Placements(device.partCalls);
        std::size_t plain = 0;
        for (const DrawRecord& draw : device.GetLastFrameDraws())
            plain += draw.kind == DrawRecord::Kind::IndexedPrimitive ? 1 : 0;
        return plain;
    }

    renderfiles::RenderFiles files;
    InstancingDevice device;
    CPRender render{&device};
    ImportOverride<&RenderImports::render> installed{&render};
    SceneObjects scene;
    CPMaterial* material = scene.Material(0);
    CPRenderList list{&render};
};

} // namespace

TEST_F(InstancedShapes, MeshesOfOneShapeOrMergedInARowShareADraw)
{
    // Four wheels along y, alike to the byte, and a hub of another size.
    CPGameObject* w0 = Part("car.w0", 1.0f, {10, 0, 0});
    CPGameObject* w1 = Part("car.w1", 1.0f, {10, 1, 0});
    CPGameObject* w2 = Part("car.w2", 1.0f, {10, 2, 0});
    CPGameObject* w3 = Part("car.w3", 1.0f, {10, 3, 0});
    CPGameObject* hub = Part("car.hub", 0.5f, {10, 4, 0});
    EXPECT_EQ(MeshOf(w3)->shape, MeshOf(w0));
    EXPECT_EQ(MeshOf(w1)->shape, MeshOf(w0));
    EXPECT_EQ(MeshOf(w0)->shape, MeshOf(w0));
    EXPECT_EQ(MeshOf(hub)->shape, MeshOf(hub));

    // The level merges the parts in the order they were made: the wheels,
    // then the hub; a wheel laid out before the first frame joins them as
    // that frame begins.
    CPStaticBatches& batches = render.GetStaticBatches();
    batches.SetEnabled(true);
    render.PrepareStaticBatches();
    CPGameObject* laid = Part("car.spare", 1.0f, {10, 5, 0});
    const std::size_t made = batches.GetMadeCount();
    struct Case {
        const char* what;
        std::vector<CPGameObject*> listed;
        std::vector<std::vector<float>> instanced; // each call's placements' y
        std::vector<std::vector<float>> parts;
        std::vector<std::uint16_t> firstIndices; // of each square drawn in parts
        std::size_t plain;
    };
    const Case cases[] = {
        {"the wheels together", {w0, w1, w2, w3, hub}, {}, {{0, 1, 2, 3, 4}}, {0, 4, 8, 12, 16}, 0},
        {"the hub between them", {w0, w1, hub, w2, w3}, {}, {{0, 1, 2, 3, 4}}, {0, 4, 16, 8, 12}, 0},
        {"the hub, then a wheel", {hub, w2}, {}, {{2, 4}}, {16, 8}, 0},
        {"the wheel laid out", {laid, w0}, {}, {{0, 5}}, {20, 0}, 0},
        {"a wheel alone", {w1}, {}, {}, {}, 1},
    };
    std::vector<std::vector<float>> instanced, parts;
    for (const Case& c : cases) {
        const std::size_t plain = DrawFrame(c.listed, &instanced, &parts);
        EXPECT_EQ(instanced, c.instanced) << c.what;
        EXPECT_EQ(parts, c.parts) << c.what;
        EXPECT_EQ(plain, c.plain) << c.what;
        std::vector<std::uint16_t> firsts;
        for (const auto& indices : device.partIndices)
            for (std::size_t i = 0; i < indices.size(); i += 6)
                firsts.push_back(indices[i]);
        EXPECT_EQ(firsts, c.firstIndices) << c.what;
    }
    EXPECT_EQ(batches.GetMadeCount(), made + 1) << "the first frame merges what was laid out, once";
    // The parts end where each square's four vertices end in the merged
    // mesh.
    DrawFrame({w3, hub}, &instanced, &parts);
    ASSERT_EQ(device.partEnds.size(), 1u);
    EXPECT_EQ(device.partEnds[0], (std::vector<std::uint32_t>{16, 20}));

    // A wheel made while the frames draw is not merged: it goes with a
    // wheel of its shape as an instance.
    CPGameObject* later = Part("car.later", 1.0f, {10, 6, 0});
    EXPECT_EQ(DrawFrame({w0, later}, &instanced, &parts), 0u);
    EXPECT_EQ(instanced, (std::vector<std::vector<float>>{{0, 6}}));
    EXPECT_TRUE(parts.empty());
    EXPECT_EQ(batches.GetMadeCount(), made + 1);

    batches.SetListingParts(false);
    EXPECT_EQ(DrawFrame({w0, w1, hub, w2, w3}, &instanced, &parts), 1u)
        << "with the parts' listing off, the wheels as instances, the hub alone";
    EXPECT_EQ(instanced, (std::vector<std::vector<float>>{{0, 1}, {2, 3}}));
    EXPECT_TRUE(parts.empty());

    batches.SetInstancing(false);
    EXPECT_EQ(DrawFrame({w0, w1, w2, w3, hub}, &instanced, &parts), 5u)
        << "with instancing off, part by part";
    EXPECT_TRUE(instanced.empty());
    EXPECT_TRUE(parts.empty());

    // Meshes registered after a release find no shape of the meshes gone.
    render.ReleaseStaticMeshes();
    CPGameObject* again = Part("car.w0", 1.0f, {10, 0, 0});
    EXPECT_EQ(MeshOf(again)->shape, MeshOf(again));
}
