/*
 * Checks how quadtree nodes sort placed objects into four quarters, size their boxes and hand
 * visible objects to the render list. Build assigns each object to a child by the sign of its x
 * and y. A leaf holding objects shrinks to the union of their boxes, an empty one keeps its cell,
 * and a parent becomes the union of its children. Walk checks nodes against a camera and the view
 * distance and hands their objects to the renderer's scene object, here the fixture's list, which
 * Drawn reads back by owner name.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Render/IVBlock.h"
#include "Render/PRender.h"
#include "Render/PerspectiveCamera.h"
#include "Render/QuadTreeNode.h"
#include "Render/RenderList.h"
#include "Render/RenderSettings.h"
#include "SceneObjects.h"
#include "core/GameSettings.h"
#include "support/MathExpect.h"
#include "support/ScratchFolder.h"
#include "platform/HeadlessGraphicsDevice.h"
#include "core/ServiceOverride.h"

using namespace platform;

namespace {

class QuadTree : public ::testing::Test {
  protected:
    // Settings are globals shared by every test, so each fixture sets the screen, a quadtree depth
    // of 1 and a view distance of 200, and makes the list the renderer's scene object so a walk
    // has somewhere to hand objects over.
    QuadTree()
    {
        GetGameSettings().screenWidth = 640;
        GetGameSettings().screenHeight = 480;
        GetGameSettings().quadTree = 1;
        GetRenderSettings().viewDistance = 200;
        render.SetSceneObject(&list);
        material = scene.Material();
    }
    // Runs before the members are destroyed, so the list is detached and the depth reset before
    // any later test could see them.
    ~QuadTree() override
    {
        render.SetSceneObject(CPObjectPtr());
        GetGameSettings().quadTree = 0;
        GetRenderSettings().viewDistance = 200;
    }

    // A mesh object with a box of half size 1 around its position.
    CPGameObject* Placed(const std::string& name, const Vector3& position, CPGameObject* parent = nullptr)
    {
        // The box is centred on the object with half size 1 per axis, so an object placed at (5,
        // 5, 2) spans (4, 4, 1) to (6, 6, 3); every placed mesh shares the one material.
        CPGameObject* object = scene.Mesh(name, material, 3, {0, 1, 2}, parent);
        object->Placement().SetShadow(false);
        object->SetBoundingBox(CPBoundingBox({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}));
        object->SetPosition(position);
        object->UpdateBounds();
        return object;
    }

    // The names of the objects the render list took this frame.
    std::vector<std::string> Drawn() const
    {
        std::vector<std::string> names;
        // FindBatch yields null when nothing with this material was handed over, which comes back
        // as an empty list; names follow the batch's own order.
        if (const CPIVBlock* batch = list.FindBatch(material))
            for (const CPObjectPtr& renderable : batch->GetRenderables())
                names.push_back(renderable.As<CPRenderObject>()->GetOwner()->GetName());
        return names;
    }

    LogCapture log;
    // Members are built in declaration order: the device before render takes its address, and
    // render before the override and the list receive it.
    HeadlessGraphicsDevice device;
    CPRender render{&device};
    ServiceOverride<GetRender, SetRender> m_installed{&render};
    SceneObjects scene;
    CPRenderList list{&render, 1, 16, 24};
    CPMaterial* material = nullptr;
};

// The default camera: at the origin looking along +x, 70 degrees, 1 to 1000.
void LookAlongX(CPPerspectiveCamera& camera)
{
    camera.FieldOfView() = 1.2217305f;
    camera.NearPlane() = 1.0f;
    camera.FarPlane() = 1000.0f;
    camera.Eye() = {0.0f, 0.0f, 0.0f};
    camera.Target() = {1.0f, 0.0f, 0.0f};
    camera.Up() = {0.0f, 0.0f, 1.0f};
    // Both change flags are raised before Update so it recomputes view and projection from the
    // values just set.
    camera.SetViewChanged();
    camera.SetProjectionChanged();
    camera.Update();
}

} // namespace

// Children are indexed 0 (-x, -y), 1 (+x, +y), 2 (+x, -y), 3 (-x, +y). Quarter 1 holds ne, box (4,
// 4, 1) to (6, 6, 3), and ne2, box (6, 5, -1) to (8, 7, 1); their union (4, 4, -1) to (8, 7, 3)
// gives centre (6, 5.5, 1) and half size (2, 1.5, 2).
TEST_F(QuadTree, LeavesTakeTheBoxOfTheirObjectsOrKeepTheirCell)
{
    CPQuadTreeNode root;
    root.SetBounds({0.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 100.0f});
    root.Build({Placed("sw", {-5.0f, -5.0f, 0.0f}), Placed("ne", {5.0f, 5.0f, 2.0f}),
                Placed("ne2", {7.0f, 6.0f, 0.0f})},
               0);

    ASSERT_FALSE(root.IsLeaf());
    const CPQuadTreeNode* sw = root.GetChild(0);
    const CPQuadTreeNode* ne = root.GetChild(1);
    ASSERT_TRUE(sw->IsLeaf());
    EXPECT_EQ(sw->GetTreeObjects().size(), 1u);
    EXPECT_TRUE(Near(sw->GetBounds()->minimum, {-6.0f, -6.0f, -1.0f}));
    EXPECT_TRUE(Near(sw->GetBounds()->maximum, {-4.0f, -4.0f, 1.0f}));
    EXPECT_EQ(ne->GetTreeObjects().size(), 2u);
    EXPECT_TRUE(Near(ne->GetBounds()->minimum, {4.0f, 4.0f, -1.0f}));
    EXPECT_TRUE(Near(ne->GetBounds()->maximum, {8.0f, 7.0f, 3.0f}));
    EXPECT_TRUE(Near(ne->GetBounds()->centre, {6.0f, 5.5f, 1.0f}));
    EXPECT_TRUE(Near(ne->GetBounds()->halfSize, {2.0f, 1.5f, 2.0f}));
    // The empty quarters keep their cells: (+x, -y) and (-x, +y).
    EXPECT_TRUE(Near(root.GetChild(2)->GetBounds()->centre, {5.0f, -5.0f, 0.0f}));
    EXPECT_TRUE(Near(root.GetChild(3)->GetBounds()->centre, {-5.0f, 5.0f, 0.0f}));
    EXPECT_TRUE(Near(root.GetChild(3)->GetBounds()->halfSize, {5.0f, 5.0f, 100.0f}));
    // The root is the union of its quarters.
    EXPECT_TRUE(Near(root.GetBounds()->minimum, {-10.0f, -10.0f, -100.0f}));
    EXPECT_TRUE(Near(root.GetBounds()->maximum, {10.0f, 10.0f, 100.0f}));
}

// Ties go to the positive side: x = 0 counts as +x, y = 0 as +y, the centre as child 1. Only the
// signs of x and y decide, so a position outside the cell or above its height still lands in a
// quarter.
TEST_F(QuadTree, EveryObjectLandsInTheQuarterOfItsPosition)
{
    struct Case {
        const char* what;
        Vector3 position;
        int child;
    };
    const Case cases[] = {
        {"(-x, -y)", {-5.0f, -5.0f, 0.0f}, 0},         {"(+x, +y)", {5.0f, 5.0f, 0.0f}, 1},
        {"(+x, -y)", {5.0f, -5.0f, 0.0f}, 2},          {"(-x, +y)", {-5.0f, 5.0f, 0.0f}, 3},
        {"on the line x = 0", {0.0f, -5.0f, 0.0f}, 2}, {"on the line y = 0", {-5.0f, 0.0f, 0.0f}, 3},
        {"on the centre", {0.0f, 0.0f, 0.0f}, 1},      {"beyond the ground", {-30.0f, 5.0f, 0.0f}, 3},
        {"above the node", {5.0f, -5.0f, 150.0f}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPQuadTreeNode root;
        root.SetBounds({0.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 100.0f});
        CPGameObject* object = Placed(c.what, c.position);
        root.Build({object}, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(root.GetChild(i)->GetTreeObjects().size(), i == c.child ? 1u : 0u) << "child " << i;
    }
}

TEST_F(QuadTree, TheDepthSettingShapesTheTree)
{
    const std::vector<CPObjectPtr> objects = {Placed("a", {-5.0f, -5.0f, 0.0f}),
                                              Placed("b", {5.0f, 5.0f, 0.0f})};
    GetGameSettings().quadTree = 0;
    // Depth 0 builds no tree at all.
    EXPECT_EQ(CPQuadTreeNode::MakeRoot(objects, 20.0f, 10.0f), nullptr);

    GetGameSettings().quadTree = 2;
    // With depth 2 the 20-wide root splits into cells of 10, then 5: root child 2 is centred at
    // (5, -5), and its child 3, the (-x, +y) quarter of that, at (2.5, -2.5).
    auto root = CPQuadTreeNode::MakeRoot(objects, 20.0f, 10.0f);
    ASSERT_NE(root, nullptr);
    // The larger extent gives the cells: 20 wide, four levels of 5.
    const CPQuadTreeNode* leaf = root->GetChild(2)->GetChild(3);
    ASSERT_TRUE(leaf->IsLeaf());
    EXPECT_TRUE(Near(leaf->GetBounds()->centre, {2.5f, -2.5f, 0.0f}));
    EXPECT_TRUE(Near(leaf->GetBounds()->halfSize, {2.5f, 2.5f, 100.0f}));
    EXPECT_EQ(root->GetChild(1)->GetChild(1)->GetTreeObjects().size(), 1u);

    // A negative depth makes the root a leaf; one past the limit is cut.
    GetGameSettings().quadTree = -1;
    root = CPQuadTreeNode::MakeRoot(objects, 20.0f, 10.0f);
    EXPECT_TRUE(root->IsLeaf());
    EXPECT_EQ(root->GetTreeObjects().size(), 2u);
    GetGameSettings().quadTree = CPQuadTreeNode::kDepthLimit + 1;
    // An empty object list still builds every level, so the loop can follow child 0 down to a leaf
    // and count the levels.
    root = CPQuadTreeNode::MakeRoot({}, 20.0f, 10.0f);
    int depth = 0;
    for (const CPQuadTreeNode* node = root.get(); !node->IsLeaf(); node = node->GetChild(0))
        ++depth;
    EXPECT_EQ(depth, CPQuadTreeNode::kDepthLimit);
    EXPECT_TRUE(log.Contains("is cut to 8"));
}

// The rim object sits at (160, -120), and 160² + 120² = 40000, so its distance is exactly 200: a
// view distance of 200 leaves it out and 201 takes it in. Ahead's child is drawn with ahead but
// not counted, and behind is never drawn.
TEST_F(QuadTree, TheWalkHandsOverVisibleLeavesStrictlyWithinTheViewDistance)
{
    struct Case {
        std::int32_t viewDistance;
        std::vector<std::string> drawn;
        std::int32_t handedOver;
    };
    // The rim object's leaf centre lies exactly 200 from the eye.
    const Case cases[] = {{200, {"ahead", "ahead's child"}, 1}, {201, {"ahead", "ahead's child", "rim"}, 2}};
    CPGameObject* ahead = Placed("ahead", {50.0f, 10.0f, 0.0f});
    Placed("ahead's child", {50.0f, 10.0f, 0.0f}, ahead);
    ahead->UpdateBounds();
    CPQuadTreeNode root;
    root.SetBounds({0.0f, 0.0f, 0.0f}, {300.0f, 300.0f, 100.0f});
    root.Build({ahead, Placed("behind", {-50.0f, -10.0f, 0.0f}), Placed("rim", {160.0f, -120.0f, 0.0f})}, 0);
    CPPerspectiveCamera camera;
    LookAlongX(camera);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewDistance);
        GetRenderSettings().viewDistance = c.viewDistance;
        // The counter and the list keep state between walks, so both are reset for each case.
        render.SetHandedOverCount(0);
        root.Walk(camera);
        EXPECT_EQ(Drawn(), c.drawn);
        EXPECT_EQ(render.GetHandedOverCount(), c.handedOver);
        list.ClearFrame();
    }
}

// A node whose only object is a single object hands nothing over. Beside a tree object the single
// object is drawn and counted, but its child is left out, unlike a tree object's child.
TEST_F(QuadTree, SingleObjectsGoWithoutChildrenAndOnlyBesideTreeObjects)
{
    CPPerspectiveCamera camera;
    LookAlongX(camera);
    CPGameObject* lamp = Placed("lamp", {20.0f, 0.0f, 0.0f});
    Placed("lamp's child", {20.0f, 0.0f, 0.0f}, lamp);

    CPQuadTreeNode alone;
    alone.SetBounds({20.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 5.0f});
    alone.AddSingleObject(lamp);
    alone.Walk(camera);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(render.GetHandedOverCount(), 0);

    CPQuadTreeNode both;
    both.SetBounds({20.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 5.0f});
    both.AddObject(Placed("house", {21.0f, 0.0f, 0.0f}));
    both.AddSingleObject(lamp);
    both.Walk(camera);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"house", "lamp"}));
    EXPECT_EQ(render.GetHandedOverCount(), 2);
}

TEST_F(QuadTree, NodesRefuseWhatTheyCannotHold)
{
    CPQuadTreeNode root;
    // Only indices 0 to 3 exist; index 4 is refused and logged.
    EXPECT_FALSE(root.SetChild(4, new CPQuadTreeNode()));
    EXPECT_TRUE(root.SetChild(0, new CPQuadTreeNode()));
    EXPECT_TRUE(root.SetChild(0, new CPQuadTreeNode())); // the first one is deleted

    // Entries that are no game objects stay out; a node without bounds
    // keeps its objects itself.
    CPQuadTreeNode loose;
    // The null pointer and the material are the two entries that are no game objects; with no
    // bounds the node does not split and keeps the one real object.
    loose.Build({CPObjectPtr(), material, Placed("kept", {1.0f, 1.0f, 0.0f})}, 0);
    EXPECT_TRUE(loose.IsLeaf());
    EXPECT_EQ(loose.GetTreeObjects().size(), 1u);
    EXPECT_TRUE(log.Contains("2 entries are no game objects"));
    EXPECT_TRUE(log.Contains("no child index 4"));

    // Without a render list the walk hands nothing over.
    render.SetSceneObject(CPObjectPtr());
    CPPerspectiveCamera camera;
    LookAlongX(camera);
    CPQuadTreeNode leaf;
    leaf.SetBounds({20.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 5.0f});
    leaf.AddObject(Placed("house", {20.0f, 0.0f, 0.0f}));
    leaf.Walk(camera);
    EXPECT_EQ(render.GetHandedOverCount(), 0);
}
