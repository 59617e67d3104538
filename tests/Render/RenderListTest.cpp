/*
 * Tests CPRenderList. The list gathers game objects into per-material CPIVBlock batches for a
 * frame, walks object trees by visibility, tag and render kind, fills the renderer's light table,
 * and writes dynamic trees into its own dynamic vertex buffer. The fixture installs its CPRender
 * as the render import for the test's lifetime, so code that reaches the renderer through
 * RenderImports finds this one. Batches outlive ClearFrame and are looked up by material with
 * FindBatch, while GetFrameBatches lists only those used in the current frame, in the order they
 * were first used. SceneObjects builds the meshes, sprites and lights, and LogCapture collects the
 * log text used by the report checks.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Render/AnimatedObject.h"
#include "Render/IVBlock.h"
#include "Render/PRender.h"
#include "Render/RenderImports.h"
#include "Render/RenderList.h"
#include "Render/RenderObject.h"
#include "Render/Sprite.h"
#include "SceneObjects.h"
#include "support/GameObjectFakes.h"
#include "support/ScratchFolder.h"
#include "platform/HeadlessGraphicsDevice.h"

using namespace platform;

namespace {

class RenderListTest : public ::testing::Test {
  protected:
    // The names of the game objects whose render objects a batch lists.
    static std::vector<std::string> Owners(const CPIVBlock& batch)
    {
        // Only used on batches of mesh render objects: each renderable is read as a CPRenderObject
        // and its owner's name is taken.
        std::vector<std::string> names;
        for (const CPObjectPtr& renderable : batch.GetRenderables())
            names.push_back(renderable.As<CPRenderObject>()->GetOwner()->GetName());
        return names;
    }

    LogCapture log;
    HeadlessGraphicsDevice device;
    CPRender render{&device};
    // Declared after render, so the override is installed once the renderer exists and removed
    // before the renderer is destroyed.
    ImportOverride<&RenderImports::render> m_installed{&render};
    SceneObjects scene;
    CPRenderList list{&render, 2, 64, 96};
};

} // namespace

// Mesh a (3 vertices, 3 indices) and mesh c (4 vertices, 6 indices) share the stone batch, which
// gives the 7 vertices and 9 indices checked below.
TEST_F(RenderListTest, ObjectsOfOneMaterialShareABatchThatLastsFromFrameToFrame)
{
    CPMaterial* stone = scene.Material();
    CPMaterial* glass = scene.Material();
    CPGameObject* a = scene.Mesh("a", stone, 3, {0, 1, 2});
    CPGameObject* b = scene.Mesh("b", glass, 4, {0, 1, 2, 0, 2, 3});
    CPGameObject* c = scene.Mesh("c", stone, 4, {0, 1, 2, 0, 2, 3});

    list.AddObject(a);
    list.AddObject(b);
    list.AddObject(c);
    ASSERT_EQ(list.GetFrameBatches().size(), 2u);
    CPIVBlock* stoneBatch = list.GetFrameBatches()[0];
    EXPECT_EQ(stoneBatch, list.FindBatch(stone));
    EXPECT_EQ(list.GetFrameBatches()[1], list.FindBatch(glass));
    EXPECT_EQ(Owners(*stoneBatch), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(stoneBatch->GetVertexCount(), 7);
    EXPECT_EQ(stoneBatch->GetIndexCount(), 9);
    EXPECT_EQ(stoneBatch->GetMaterial().Get(), stone);
    EXPECT_EQ(stoneBatch->GetBuffer(), &list.GetDynamicBuffer());
    EXPECT_EQ(stoneBatch->GetTypeName(), "CPIVBlock");

    // ClearFrame empties the frame list and each batch's renderables and counts, but keeps the
    // batches, so FindBatch still returns them.
    list.ClearFrame();
    EXPECT_TRUE(list.GetFrameBatches().empty());
    EXPECT_TRUE(stoneBatch->GetRenderables().empty());
    EXPECT_EQ(stoneBatch->GetVertexCount(), 0);

    // The next frame finds the same batch, in the order of this frame.
    list.AddObject(c);
    list.AddObject(b);
    EXPECT_EQ(list.GetFrameBatches(), (std::vector<CPIVBlock*>{stoneBatch, list.FindBatch(glass)}));
    EXPECT_EQ(Owners(*stoneBatch), std::vector<std::string>{"c"});
    // The batch count is still two, so no batch was made anew for the second frame.
    EXPECT_EQ(list.GetBatchCount(), 2u);
}

TEST_F(RenderListTest, SpritesAndAnimatedObjectsJoinTheBatchOfTheirMaterial)
{
    // A sprite and an animated object that share one material fall into a single batch, in the
    // order they were added.
    CPMaterial* glow = scene.Material();
    auto* sprite = new CPSprite(1.0f);
    sprite->SetMaterial(glow);
    auto* animated = new CPAnimatedObject();
    animated->SetMaterial(glow);
    CPGameObject* lamp = scene.Object("lamp", CPGameObject::kSprite, sprite);
    // The owner is set only after the game object exists, because the object is made from the
    // renderable.
    sprite->SetOwner(lamp);
    CPGameObject* flag = scene.Object("flag", CPGameObject::kAnimatedObject, animated);
    animated->SetOwner(flag);

    list.AddObject(lamp);
    list.AddObject(flag);
    ASSERT_EQ(list.GetFrameBatches().size(), 1u);
    const auto& renderables = list.FindBatch(glow)->GetRenderables();
    ASSERT_EQ(renderables.size(), 2u);
    EXPECT_EQ(renderables[0].Get(), sprite);
    EXPECT_EQ(renderables[1].Get(), animated);
}

TEST_F(RenderListTest, ADisabledRenderObjectIsListedWithoutCounts)
{
    // A disabled render object still appears among the batch's renderables but adds no counts:
    // only the 3 vertices and 3 indices of shown are counted, and none of off's 4 and 6.
    CPMaterial* stone = scene.Material();
    CPGameObject* shown = scene.Mesh("shown", stone);
    CPGameObject* off = scene.Mesh("off", stone, 4, {0, 1, 2, 0, 2, 3});
    SceneObjects::MeshOf(off)->SetDisabled(true);
    list.AddObject(shown);
    list.AddObject(off);
    CPIVBlock* batch = list.FindBatch(stone);
    EXPECT_EQ(Owners(*batch), (std::vector<std::string>{"shown", "off"}));
    EXPECT_EQ(batch->GetVertexCount(), 3);
    EXPECT_EQ(batch->GetIndexCount(), 3);
}

TEST_F(RenderListTest, TreesAreVisitedByVisibilityKindAndTag)
{
    CPMaterial* stone = scene.Material();
    // root (empty) -> mesh, hidden -> hidden child, particles (kind 4) -> under particles
    CPGameObject* root = scene.Object("root", CPGameObject::kNoRenderObject, nullptr);
    // The root has no render object, yet its children are still visited.
    scene.Mesh("mesh", stone, 3, {0, 1, 2}, root);
    CPGameObject* hidden = scene.Mesh("hidden", stone, 3, {0, 1, 2}, root);
    // An invisible object is skipped along with everything below it, which is why the hidden child
    // never appears.
    hidden->SetVisible(false);
    scene.Mesh("hidden child", stone, 3, {0, 1, 2}, hidden);
    CPGameObject* particles =
        scene.Object("particles", CPGameObject::kTaskObject, new FakePartAnimation(), root);
    // The child of the task object is reached, while the task object itself adds nothing to the
    // stone batch.
    CPGameObject* under = scene.Mesh("under particles", stone, 3, {0, 1, 2}, particles);

    list.AddObjectTree(root);
    EXPECT_EQ(Owners(*list.FindBatch(stone)), (std::vector<std::string>{"mesh", "under particles"}));

    // With the tagged-only switch an untagged parent hides a tagged child.
    list.ClearFrame();
    // With tagged-only set, particles is tagged 0 and so cuts off its child, even though that
    // child is tagged 1; mesh keeps the tag it was made with and stays.
    list.SetTaggedOnly(true);
    particles->SetTag(0);
    under->SetTag(1);
    list.AddObjectTree(root);
    EXPECT_EQ(Owners(*list.FindBatch(stone)), std::vector<std::string>{"mesh"});
}

TEST_F(RenderListTest, VisibleLightsFillTheLightTableUpToThirty)
{
    // Thirty-one visible lights and one hidden light go under one root, but the table keeps only
    // the first thirty visible ones, and lights make no batches.
    CPGameObject* root = scene.Object("root", CPGameObject::kNoRenderObject, nullptr);
    for (int i = 0; i < 31; ++i)
        scene.LightObject("lamp" + std::to_string(i), static_cast<float>(i), root);
    scene.LightObject("dark", 99.0f, root)->SetVisible(false);
    root->SetPosition({5.0f, 6.0f, 7.0f});
    // Rebuilding the bounds carries the root's position down to the lights, and the applied
    // records take their positions from that.
    root->UpdateBounds();

    list.AddObjectTree(root);
    EXPECT_EQ(render.GetLights().GetCount(), 30);
    EXPECT_TRUE(list.GetFrameBatches().empty());
    // The records reach the device in order with their owners' positions;
    // the 31st light and the hidden one are dropped.
    render.ApplyLights();
    Light applied;
    ASSERT_EQ(device.GetLight(29, &applied), S_OK);
    EXPECT_EQ(applied.range, 29.0f);
    EXPECT_EQ(applied.position.x, 5.0f);
    EXPECT_EQ(applied.position.z, 7.0f);
}

// A shot holds its model as a child under a render object of its own that
// has neither geometry nor material: the model is drawn, and the empty
// holder is no fault to report.
TEST_F(RenderListTest, AnEmptyHolderIsPassedOverQuietlyAndItsChildDrawn)
{
    // The holder has no material and no geometry, so it makes no batch and reports nothing, while
    // its child still makes the single flash batch.
    CPMaterial* flash = scene.Material();
    CPGameObject* holder = scene.Mesh("holder", nullptr, 0, {});
    scene.Mesh("tracer", flash, 3, {0, 1, 2}, holder);
    list.AddObjectTree(holder);
    ASSERT_NE(list.FindBatch(flash), nullptr);
    EXPECT_EQ(Owners(*list.FindBatch(flash)), std::vector<std::string>{"tracer"});
    EXPECT_EQ(list.GetBatchCount(), 1u);
    EXPECT_FALSE(log.Contains("not drawn")) << log.Text();
}

TEST_F(RenderListTest, ObjectsThatCannotBeBatchedAreLeftOutAndReportedOnce)
{
    // Both objects below are left out of every batch: bare has no material, and hollow is of
    // sprite kind but has no renderable. Null pointers passed to either call are ignored.
    CPGameObject* bare = scene.Mesh("bare", nullptr);
    CPGameObject* hollow = scene.Object("hollow", CPGameObject::kSprite, nullptr);
    for (int frame = 0; frame < 2; ++frame) {
        list.AddObject(bare);
        list.AddObject(hollow);
        list.AddObject(CPObjectPtr());
        list.AddObjectTree(CPObjectPtr());
    }
    EXPECT_TRUE(list.GetFrameBatches().empty());
    EXPECT_EQ(list.GetBatchCount(), 0u);
    const std::string text = log.Text();
    // Over two frames the missing-material report occurs only once, because its first and last
    // occurrence in the text are at the same place.
    EXPECT_EQ(text.find("has no material"), text.rfind("has no material"));
    EXPECT_NE(text.find("has no material"), std::string::npos);
    // The sprite kind is reported as render kind 3 in the log text.
    EXPECT_NE(text.find("CPGameObject - hollow of render kind 3 has no renderable"), std::string::npos);
}

TEST_F(RenderListTest, DynamicTreesWriteVisibleTaggedMeshesAndTheirLevelsOfDetail)
{
    CPMaterial* stone = scene.Material();
    // Root is 3 vertices at offset 0, below untagged follows at 3, and far, reached only as a
    // level of detail, follows at 6; its 4 vertices bring the total to 10.
    CPGameObject* root = scene.Mesh("root", stone, 3, {0, 1, 2});
    CPGameObject* untagged = scene.Mesh("untagged", stone, 3, {0, 1, 2}, root);
    untagged->SetTag(0);
    CPGameObject* below = scene.Mesh("below untagged", stone, 3, {0, 1, 2}, untagged);
    CPGameObject* hidden = scene.Mesh("hidden", stone, 3, {0, 1, 2}, root);
    hidden->SetVisible(false);
    CPGameObject* belowHidden = scene.Mesh("below hidden", stone, 3, {0, 1, 2}, hidden);
    CPGameObject* sprite = scene.Object("sprite", CPGameObject::kSprite, new CPSprite(1.0f), root);
    static_cast<CPSprite*>(sprite->Parts().GetRenderObject().Get())->SetMaterial(stone);
    CPGameObject* far = scene.Mesh("far", stone, 4, {0, 1, 2, 0, 2, 3});
    // Taking far out of the scene tree means it is reached only through the level-of-detail list.
    scene.Unroot(far);
    root->AddLod(root, 0);
    root->AddLod(far, 100);
    // The null level of detail at 200 adds nothing, and root is listed as its own level 0 but
    // written once, which leaves three objects written.
    root->AddLod(CPObjectPtr(), 200);

    // The dynamic buffer has to be locked before AddDynamicTree writes into it and unlocked
    // afterwards.
    ASSERT_TRUE(list.LockDynamicBuffer());
    list.AddDynamicTree(root);
    list.UnlockDynamicBuffer();

    CPIVertexBuffer& buffer = list.GetDynamicBuffer();
    EXPECT_EQ(buffer.FindWritten(SceneObjects::MeshOf(root)), 0);
    // An untagged mesh is not written itself, although the walk continues to its children, whereas
    // a hidden mesh cuts off its whole subtree.
    EXPECT_EQ(buffer.FindWritten(SceneObjects::MeshOf(untagged)), -1);
    EXPECT_EQ(buffer.FindWritten(SceneObjects::MeshOf(below)), 3); // untagged parents still lead on
    EXPECT_EQ(buffer.FindWritten(SceneObjects::MeshOf(hidden)), -1);
    EXPECT_EQ(buffer.FindWritten(SceneObjects::MeshOf(belowHidden)), -1);
    EXPECT_EQ(buffer.FindWritten(SceneObjects::MeshOf(far)), 6);
    // The sprite is not written into the buffer.
    EXPECT_EQ(buffer.GetWrittenCount(), 3u);
    EXPECT_EQ(buffer.GetVerticesWritten(), 10);
    // Nothing of it joins the frame's batches.
    EXPECT_TRUE(list.GetFrameBatches().empty());
}

// The list and the batches tell a mesh render object from the other
// renderables by its own mark: for every kind, and for a mesh copied onto
// another owner, the mark must answer what a cast answers.
TEST_F(RenderListTest, TheMeshMarkAnswersAsACastWouldForEveryRenderable)
{
    // Each kind is checked: a mesh, its copy for another owner, a sprite and an animated object.
    // For every one, IsMeshObject and AsRenderObject have to agree with dynamic_cast.
    CPMaterial* stone = scene.Material();
    CPGameObject* mesh = scene.Mesh("mesh", stone);
    CPGameObject* other = scene.Object("other", CPGameObject::kNoRenderObject, nullptr);
    CPObjectPtr copied = SceneObjects::MeshOf(mesh)->CopyFor(other);
    auto* sprite = new CPSprite(1.0f);
    auto* animated = new CPAnimatedObject();
    scene.Object("lamp", CPGameObject::kSprite, sprite);
    scene.Object("flag", CPGameObject::kAnimatedObject, animated);

    const CPRenderable* renderables[] = {SceneObjects::MeshOf(mesh), copied.As<CPRenderable>(), sprite,
                                         animated};
    for (const CPRenderable* renderable : renderables) {
        ASSERT_NE(renderable, nullptr);
        EXPECT_EQ(AsRenderObject(renderable), dynamic_cast<const CPRenderObject*>(renderable))
            << renderable->GetTypeName();
        EXPECT_EQ(renderable->IsMeshObject(), dynamic_cast<const CPRenderObject*>(renderable) != nullptr)
            << renderable->GetTypeName();
    }
    // A null renderable gives a null result instead of a cast of nothing.
    EXPECT_EQ(AsRenderObject(static_cast<const CPRenderable*>(nullptr)), nullptr);

    // No owner deletes the copy.
    CPRenderObject* copy = copied.As<CPRenderObject>();
    // The smart pointer is cleared before the delete, so it no longer refers to the object once
    // that object is freed.
    copied = CPObjectPtr();
    delete copy;
}
