/*
 * Builds and walks a quadtree that sorts scene objects by their x and y position for view culling.
 * MakeRoot sizes a square root around the origin, and Build splits it into four children per level
 * until the depth from the game settings, capped at kDepthLimit, is reached. At that depth
 * BuildLeaf stores the objects and fits the node's bounds to their boxes, and each parent then
 * takes the merge of its children's bounds. Walk descends into the children the camera can see and
 * hands the objects of a leaf to the scene's render list when the leaf's centre is within view
 * distance.
 */
#include "Render/QuadTreeNode.h"

#include <algorithm>

#include "Render/PRender.h"
#include "Render/PerspectiveCamera.h"
#include "Render/RenderList.h"
#include "Render/RenderSettings.h"
#include "core/GameObject.h"
#include "core/GameSettings.h"
#include "core/Log.h"
#include "platform/Math.h"

std::int32_t GetQuadTreeMaxDepth() { return GetGameSettings().quadTree; }

std::unique_ptr<CPQuadTreeNode> CPQuadTreeNode::MakeRoot(const std::vector<CPObjectPtr>& objects,
                                                         float extentX, float extentY)
{
    // A depth setting of 0 means no tree, and the caller gets null.
    if (GetQuadTreeMaxDepth() == 0)
        return nullptr;
    auto root = std::make_unique<CPQuadTreeNode>();
    // The root is a square sized by the larger extent: extents 400 by 300 give s = 200, a cell
    // from -200 to 200 on x and y, with a fixed half height of 100 on z.
    const float s = 0.5f * std::max(extentX, extentY);
    root->SetBounds({0.0f, 0.0f, 0.0f}, {s, s, 100.0f});
    root->Build(objects, 0);
    return root;
}

CPQuadTreeNode::~CPQuadTreeNode() = default;

void CPQuadTreeNode::SetBounds(const Vector3& centre, const Vector3& half)
{
    m_bounds = std::make_unique<AxisBox>();
    m_bounds->minimum = centre - half;
    m_bounds->maximum = centre + half;
    m_bounds->halfSize = half;
    m_bounds->centre = centre;
}

bool CPQuadTreeNode::SetChild(int index, CPQuadTreeNode* node)
{
    // Ownership is taken first, so a rejected node is deleted rather than left behind.
    std::unique_ptr<CPQuadTreeNode> taken(node);
    if (index < 0 || index > 3) {
        LogLine("CPQuadTreeNode::SetChild: no child index " + std::to_string(index) +
                "; the node is deleted");
        return false;
    }
    m_children[index] = std::move(taken);
    return true;
}

void CPQuadTreeNode::AddObject(CPObjectPtr object) { m_treeObjects.push_back(object); }

void CPQuadTreeNode::AddSingleObject(CPObjectPtr object) { m_singleObjects.push_back(object); }

CPQuadTreeNode* CPQuadTreeNode::GetChild(int index) const
{
    return index >= 0 && index < 4 ? m_children[index].get() : nullptr;
}

bool CPQuadTreeNode::IsLeaf() const
{
    return !m_children[0] && !m_children[1] && !m_children[2] && !m_children[3];
}

void CPQuadTreeNode::Build(std::vector<CPObjectPtr> objects, std::int32_t depth)
{
    std::int32_t maxDepth = GetQuadTreeMaxDepth();
    if (maxDepth > kDepthLimit) {
        if (depth == 0)
            LogLine("CPQuadTreeNode::Build: a depth of " + std::to_string(maxDepth) + " is cut to " +
                    std::to_string(kDepthLimit));
        maxDepth = kDepthLimit;
    }
    // Objects that are not game objects are removed before placing, because the placing code below
    // casts every entry to CPGameObject.
    const auto skipped = std::remove_if(objects.begin(), objects.end(),
                                        [](const CPObjectPtr& object) { return !object.As<CPGameObject>(); });
    if (skipped != objects.end()) {
        LogLine("CPQuadTreeNode::Build: " + std::to_string(objects.end() - skipped) +
                " entries are no game objects; left out of the tree");
        objects.erase(skipped, objects.end());
    }
    // Depth 0 is the root, so with a max depth of 2 the nodes at depth 2 become leaves.
    if (depth >= maxDepth) {
        BuildLeaf(objects);
        return;
    }
    if (!m_bounds) {
        LogLine(
            "CPQuadTreeNode::Build: a node without bounds cannot be divided; it holds its objects itself");
        BuildLeaf(objects);
        return;
    }

    const Vector3 c = m_bounds->centre;
    const Vector3 h = m_bounds->halfSize;
    // Children halve x and y but keep the full z half height, so the tree splits only in the
    // plane.
    const Vector3 quarter{h.x / 2.0f, h.y / 2.0f, h.z};
    // Child order: (-x, -y), (+x, +y), (+x, -y), (-x, +y).
    const float signX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    const float signY[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
    std::unique_ptr<CPQuadTreeNode> children[4];
    std::vector<CPObjectPtr> lists[4];
    for (int i = 0; i < 4; ++i) {
        children[i] = std::make_unique<CPQuadTreeNode>();
        children[i]->SetBounds({c.x + signX[i] * quarter.x, c.y + signY[i] * quarter.y, c.z}, quarter);
    }
    for (const CPObjectPtr& object : objects) {
        const Vector3& p = static_cast<CPGameObject*>(object.Get())->GetPosition();
        const bool high_x = p.x >= c.x;
        const bool high_y = p.y >= c.y;
        // A point on a centre line goes to the high side: p = c lands in child 1.
        const int index = high_x ? (high_y ? 1 : 2) : (high_y ? 3 : 0);
        lists[index].push_back(object);
    }

    AxisBox box;
    // Each child was given cell bounds before building, and BuildLeaf keeps those bounds when it
    // has no objects, so every child adds a box to the merge.
    for (int i = 0; i < 4; ++i) {
        children[i]->Build(std::move(lists[i]), depth + 1);
        if (const AxisBox* childBounds = children[i]->GetBounds())
            box.Merge(*childBounds);
    }
    if (!box.IsEmpty())
        SetBounds(box.centre, box.halfSize);
    // The children are attached only after all four are built and their bounds merged.
    for (int i = 0; i < 4; ++i)
        SetChild(i, children[i].release());
}

void CPQuadTreeNode::BuildLeaf(const std::vector<CPObjectPtr>& objects)
{
    AxisBox box;
    if (m_bounds)
        box = *m_bounds;
    // With objects, the first object's own box replaces the cell box, so the leaf fits its objects
    // rather than its cell.
    if (!objects.empty())
        box = static_cast<CPGameObject*>(objects.front().Get())->Placement().GetOwnBox();
    for (const CPObjectPtr& object : objects) {
        AddObject(object);
        box.Merge(static_cast<CPGameObject*>(object.Get())->Placement().GetOwnBox());
    }
    // Objects without extent leave the cell's box in place.
    if (box.IsEmpty())
        return;
    box.Recompute();
    SetBounds(box.centre, box.halfSize);
}

// Only the children are tested against the camera, so the node Walk starts from is always entered.
void CPQuadTreeNode::Walk(CPPerspectiveCamera& camera)
{
    for (const auto& child : m_children) {
        if (!child || !child->m_bounds)
            continue;
        if (camera.IsBoxVisible(child->m_bounds->minimum, child->m_bounds->maximum))
            child->Walk(camera);
    }
    // Only a leaf with tree objects hands over; single objects alone never trigger it.
    if (!IsLeaf() || m_treeObjects.empty() || !m_bounds)
        return;
    // The distance test uses squared lengths in double: with a view distance of 500, a centre at
    // offset (300, 400, 0) gives 250000, which is not below 250000, so nothing is handed over.
    const Vector3 d = camera.Eye() - m_bounds->centre;
    const double reach = static_cast<double>(GetRenderSettings().viewDistance);
    if (static_cast<double>(Dot(d, d)) < reach * reach)
        HandOver();
}

void CPQuadTreeNode::HandOver()
{
    CPRender* render = GetRender();
    if (!render)
        return;
    CPObjectPtr list;
    render->GetSceneObject(list);
    auto* renderList = list.As<CPRenderList>();
    if (!renderList)
        return;
    // The handed-over count grows by the size of both lists. Tree objects go in with
    // AddObjectTree, and single objects go in one by one with AddObject.
    render->SetHandedOverCount(render->GetHandedOverCount() +
                               static_cast<std::int32_t>(m_treeObjects.size()));
    for (const CPObjectPtr& object : m_treeObjects)
        renderList->AddObjectTree(object);
    render->SetHandedOverCount(render->GetHandedOverCount() +
                               static_cast<std::int32_t>(m_singleObjects.size()));
    for (const CPObjectPtr& object : m_singleObjects)
        renderList->AddObject(object);
}
