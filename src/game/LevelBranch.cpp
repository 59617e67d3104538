/*
 * Builds a binary tree over level game objects and answers ray, sphere, bonus and drawing queries
 * from it. Build fills a node's box, vertex and index counts, material set and tag-split lists.
 * Split then cuts the node at the midpoint of its objects' box centres on each axis in turn. It
 * keeps the cut whose two halves use the fewest materials and recurses into both children. Queries
 * descend only into nodes whose box passes the ray, sphere or camera test, and leaves do the
 * per-object work.
 */
#include "game/LevelBranch.h"

#include <algorithm>

#include "Render/CurrentCamera.h"
#include "Render/PRender.h"
#include "Render/PerspectiveCamera.h"
#include "Render/RenderList.h"
#include "Render/Renderable.h"
#include "core/GameObject.h"
#include "game/TriggerBox.h"
#include "platform/Math.h"

namespace {

// Returns null for objects that are not game objects; Build keeps only non-null ones, so later
// callers dereference the result unchecked.
CPGameObject* GameObjectOf(const CPObjectPtr& object) { return object.As<CPGameObject>(); }

// Where an object stands for the tree: a node box without the part boxes
// would turn away rays that hit.
AxisBox ObjectBox(const CPGameObject& object) { return TriggerBox(object); }

// Axis 0 is x, 1 is y, and any other value is z.
float Axis(const Vector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

float SquaredDistance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    // Left squared so ChooseDetail can compare it with squared switch distances without a square
    // root.
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Deletes a candidate branch with its subtree.
void Discard(CPLevelBranch*& branch)
{
    // Nulling the caller's pointer lets TakeCut reassign a child slot right after discarding it.
    delete branch;
    branch = nullptr;
}

} // namespace

CPLevelBranch::~CPLevelBranch()
{
    // Deleting a child deletes its whole subtree through this destructor; a leaf's null children
    // make both deletes no-ops.
    delete m_left;
    delete m_right;
}

// --- Building --------------------------------------------------------------------

void CPLevelBranch::AddMaterial(const CPObjectPtr& material)
{
    if (material)
        m_materials.insert(material.Get());
}

void CPLevelBranch::CountObject(CPGameObject& object)
{
    // Only mesh objects with a nonzero tag are counted, so tag-0 objects add no vertices, indices
    // or materials.
    if (object.Parts().GetRenderKind() != CPGameObject::kMeshObject || object.GetTag() == 0)
        return;
    auto* mesh = object.Parts().GetRenderObject().As<CPRenderable>();
    if (!mesh)
        return;
    const auto vertices = static_cast<std::uint32_t>(mesh->GetVertexCount());
    const auto indices = static_cast<std::uint32_t>(mesh->GetIndexCount());
    CPObjectPtr material;
    mesh->GetMaterial(material);
    m_vertexCount += vertices;
    m_indexCount += indices;
    AddMaterial(material);
    // A shadow-casting object is drawn a second time with its shadow
    // material.
    if (object.Placement().HasShadow()) {
        m_vertexCount += vertices;
        m_indexCount += indices;
        AddMaterial(object.Parts().GetShadowMaterial());
    }
}

// Later code relies on m_objects holding only game objects; the counts and materials gathered here
// are the cost TakeCut compares.
void CPLevelBranch::Build(const std::vector<CPObjectPtr>& objects)
{
    for (const CPObjectPtr& object : objects) {
        if (GameObjectOf(object))
            m_objects.push_back(object);
    }
    // An empty node keeps its box and counts as built; every query returns early on it.
    if (m_objects.empty())
        return;

    std::vector<CPObjectPtr> subtree;
    for (const CPObjectPtr& object : m_objects) {
        CPGameObject* gameObject = GameObjectOf(object);
        m_box.Merge(ObjectBox(*gameObject));
        gameObject->CollectObjects(subtree);
    }
    for (const CPObjectPtr& object : subtree) {
        if (CPGameObject* gameObject = GameObjectOf(object))
            CountObject(*gameObject);
    }
    // Tag-0 objects are always drawn as they are, while tagged ones go through ChooseDetail;
    // m_detailGameObjects matches m_detailObjects index for index.
    for (const CPObjectPtr& object : m_objects) {
        CPGameObject* gameObject = GameObjectOf(object);
        if (gameObject->GetTag() == 0) {
            m_plainObjects.push_back(object);
        } else {
            m_detailObjects.push_back(object);
            m_detailGameObjects.push_back(gameObject);
        }
    }
}

// --- Splitting -------------------------------------------------------------------

bool CPLevelBranch::Cut(int axis, const Vector3& middle, CPLevelBranch*& high, CPLevelBranch*& low) const
{
    // Returns false, leaving high and low null, when either side would be empty. For example, x
    // centres 0, 2 and 4 with middle 2 give low {0, 2} and high {4}.
    std::vector<CPObjectPtr> lowObjects;
    std::vector<CPObjectPtr> highObjects;
    for (const CPObjectPtr& object : m_objects) {
        const float centre = Axis(ObjectBox(*GameObjectOf(object)).centre, axis);
        // A centre on the middle goes to the low side, so equal centres are
        // never parted.
        if (centre <= Axis(middle, axis))
            lowObjects.push_back(object);
        else
            highObjects.push_back(object);
    }
    if (lowObjects.empty() || highObjects.empty())
        return false;
    // The new branches belong to the caller, which hands them to TakeCut.
    high = new CPLevelBranch;
    high->Build(highObjects);
    low = new CPLevelBranch;
    low->Build(lowObjects);
    return true;
}

// The first successful cut of a leaf is taken as is. For example, if the x cut costs 3 + 4 = 7
// materials, a y cut of 2 + 4 = 6 replaces it and a z cut of 6 does not.
void CPLevelBranch::TakeCut(CPLevelBranch* high, CPLevelBranch* low)
{
    if (IsLeaf()) {
        m_left = high;
        m_right = low;
        return;
    }
    // A later axis replaces the cut in hand only with strictly fewer
    // materials; on a tie the earlier cut stays.
    const std::size_t current = m_left->GetMaterialCount() + m_right->GetMaterialCount();
    if (high->GetMaterialCount() + low->GetMaterialCount() < current) {
        Discard(m_left);
        Discard(m_right);
        m_left = high;
        m_right = low;
        return;
    }
    Discard(high);
    Discard(low);
}

void CPLevelBranch::Split()
{
    if (!m_objects.empty() && IsLeaf()) {
        AxisBox centres;
        for (const CPObjectPtr& object : m_objects) {
            const Vector3 c = ObjectBox(*GameObjectOf(object)).centre;
            centres.minimum = {std::min(centres.minimum.x, c.x), std::min(centres.minimum.y, c.y),
                               std::min(centres.minimum.z, c.z)};
            centres.maximum = {std::max(centres.maximum.x, c.x), std::max(centres.maximum.y, c.y),
                               std::max(centres.maximum.z, c.z)};
        }
        // The midpoint of the centres' range; for example, x centres from 0 to 10 give 5.
        const Vector3 middle = (centres.minimum + centres.maximum) * 0.5f;
        // All three axes are tried even after one succeeds, so that TakeCut can compare them.
        for (int axis = 0; axis < 3; ++axis) {
            CPLevelBranch* high = nullptr;
            CPLevelBranch* low = nullptr;
            if (Cut(axis, middle, high, low))
                TakeCut(high, low);
        }
        // Recursion stops when no axis parts the objects, as with a single object or objects
        // sharing one centre.
        if (!IsLeaf()) {
            m_left->Split();
            m_right->Split();
        }
    }
    // Empty nodes are leaves too, and they get empty bonus lists.
    if (IsLeaf())
        ListBonuses();
}

bool CPLevelBranch::IsBonusText(const std::string& text)
{
    // Compares the text before the first '_' with "bonus". "bonus_coin" matches and "bonusx_1"
    // does not; with no '_' the whole text is compared, so "bonus" matches, while "bonuses" and ""
    // do not.
    return text.compare(0, text.find('_'), "bonus") == 0;
}

void CPLevelBranch::ListBonuses()
{
    // Cleared so that calling Split again does not list a bonus twice.
    m_bonusObjects.clear();
    m_bonusPositions.clear();
    for (const CPObjectPtr& object : m_objects) {
        CPGameObject* gameObject = GameObjectOf(object);
        if (!IsBonusText(gameObject->Data().GetText()))
            continue;
        m_bonusObjects.push_back(object);
        // The object's world origin, found by transforming the zero vector by its world matrix.
        m_bonusPositions.push_back(
            TransformPoint(Vector3{0.0f, 0.0f, 0.0f}, gameObject->Placement().GetWorldMatrix()));
    }
}

// --- Queries ---------------------------------------------------------------------

bool CPLevelBranch::IntersectRay(RayQuery& ray)
{
    if (m_objects.empty() || !m_box.Transform(ray.origin, ray.direction, ray.length))
        return false;
    if (!IsLeaf()) {
        // Both children are searched before combining, so the right one is still tested after the
        // left one hits.
        const bool leftHit = m_left->IntersectRay(ray);
        const bool rightHit = m_right->IntersectRay(ray);
        return leftHit || rightHit;
    }
    // Every object is tested, so that the ray ends with the nearest hit.
    bool hit = false;
    for (const CPObjectPtr& object : m_objects)
        hit = GameObjectOf(object)->IntersectRay(ray) || hit;
    return hit;
}

void CPLevelBranch::CollectInSphere(const Vector3& point, float radius, std::vector<CPObjectPtr>& result)
{
    // Results are appended to result, never cleared. Each object sits in one leaf, so one query
    // lists it at most once.
    if (m_objects.empty() || !m_box.DistanceSquared(point, radius))
        return;
    if (!IsLeaf()) {
        m_left->CollectInSphere(point, radius, result);
        m_right->CollectInSphere(point, radius, result);
        return;
    }
    for (const CPObjectPtr& object : m_objects) {
        if (GameObjectOf(object)->Placement().GetTreeBox().DistanceSquared(point, radius))
            result.push_back(object);
    }
}

void CPLevelBranch::CollectRootItems(std::vector<CPObjectPtr>& result)
{
    if (!IsLeaf()) {
        m_left->CollectRootItems(result);
        m_right->CollectRootItems(result);
        return;
    }
    // Appends the bonus lists of every leaf, which ListBonuses filled during Split.
    result.insert(result.end(), m_bonusObjects.begin(), m_bonusObjects.end());
}

// --- Drawing ---------------------------------------------------------------------

CPGameObject* CPLevelBranch::ChooseDetail(CPGameObject& object, float distanceSquared)
{
    const auto& entries = object.Tree().GetLinkedObjects();
    // An object with at most one linked entry is always drawn as itself.
    if (entries.size() <= 1)
        return &object;
    const float view = static_cast<float>(kViewDistance);
    float limit = view * view;
    // Beyond the view distance nothing is drawn.
    if (distanceSquared > limit)
        return nullptr;
    // The entries are walked from the last down to index 1, with each entry's band ending at the
    // previous one's switch distance. With entry 1 at 50 and entry 2 at 100, a distance of 120
    // picks entry 2, 70 picks entry 1 and 30 picks the object itself. Entry 0's distance is never
    // read.
    for (std::size_t i = entries.size() - 1; i >= 1; --i) {
        const float switchDistance = static_cast<float>(entries[i].distance);
        const float switchSquared = switchDistance * switchDistance;
        if (distanceSquared <= limit && distanceSquared > switchSquared)
            return entries[i].object.As<CPGameObject>();
        limit = switchSquared;
    }
    return &object;
}

void CPLevelBranch::DrawLeaf(const DrawTarget& target)
{
    // Counts every object of a visited leaf, even when there is no list to add to.
    target.render.DrawWalkCount() += static_cast<std::int32_t>(m_objects.size());
    if (!target.list)
        return;
    for (const CPObjectPtr& object : m_plainObjects)
        target.list->AddObjectTree(object);
    const Vector3* eye = target.eye ? &target.eye->Eye() : nullptr;
    for (std::size_t i = 0; i < m_detailObjects.size(); ++i) {
        CPGameObject& gameObject = *m_detailGameObjects[i];
        // Without an eye the distance is 0, which selects the object itself.
        const float distanceSquared = eye ? SquaredDistance(gameObject.GetPosition(), *eye) : 0.0f;
        CPGameObject* chosen = ChooseDetail(gameObject, distanceSquared);
        // Most objects are drawn as themselves: their own pointer is handed
        // on as it is.
        if (chosen == &gameObject)
            target.list->AddObjectTree(m_detailObjects[i]);
        else if (chosen)
            target.list->AddObjectTree(CPObjectPtr(chosen));
    }
}

void CPLevelBranch::CollectVisible(CPPerspectiveCamera& camera)
{
    CPRender* render = GetRender();
    if (!render)
        return;
    CPObjectPtr listPointer;
    render->GetSceneObject(listPointer);
    // If the scene object is not a CPRenderList, the list is null and leaves only update the walk
    // count.
    const DrawTarget target{*render, listPointer.As<CPRenderList>(), GetCurrentCamera()};
    CollectVisible(camera, target);
}

void CPLevelBranch::CollectVisible(CPPerspectiveCamera& camera, const DrawTarget& target)
{
    // A node whose box the camera cannot see prunes its whole subtree.
    if (m_objects.empty() || !camera.IsBoxVisible(m_box.minimum, m_box.maximum))
        return;
    if (IsLeaf()) {
        DrawLeaf(target);
        return;
    }
    m_left->CollectVisible(camera, target);
    m_right->CollectVisible(camera, target);
}

void CPLevelBranch::DeactivatePlainObjects()
{
    // Every node's Build fills its own plain list, so called on the root this reaches every tag-0
    // object in the tree.
    for (const CPObjectPtr& object : m_plainObjects)
        GameObjectOf(object)->Deactivate();
}
