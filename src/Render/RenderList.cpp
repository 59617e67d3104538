/*
 * Builds each frame's draw list. Game objects, walked as trees, are dispatched by render kind:
 * lights go to the renderer's light table, and drawables go into one batch per material, each
 * batch joining the frame list the first time it is used. A one-entry cache of the last material
 * and its batch spares repeated lookups. Disabled static-mesh holders are recorded so
 * AddStaticMeshes does not add them twice, and ClearFrame resets the batches and both frame lists.
 * Tagged dynamic meshes go to a dynamic vertex buffer the batches also hold, and scene faults are
 * logged once per list through a bitmask.
 */
#include "Render/RenderList.h"

#include <algorithm>

#include "Render/IVBlock.h"
#include "Render/Light.h"
#include "Render/PRender.h"
#include "Render/PerspectiveCamera.h"
#include "Render/RenderObject.h"
#include "Render/Renderable.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "platform/Math.h"

namespace {

// Faults of the scene reported once per list, not once per frame.
enum Fault : int {
    // Bits of m_reported; each is a distinct power of two, so reporting one fault never silences
    // another.
    kNoRenderable = 1 << 0,
    kNoMaterial = 1 << 1,
    kNoLight = 1 << 2,
    kNoGameObject = 1 << 3,
};

bool IsShown(const CPGameObject& object)
{
    // Hidden if the object or any ancestor is hidden; the walk ends at the root, whose parent is
    // null.
    for (const CPGameObject* level = &object; level; level = level->Tree().GetParentObject())
        if (!level->IsVisible())
            return false;
    return true;
}

// The world box of the holder's mesh: the eight corners of its own box
// placed by the holder.
bool IsMeshSeen(const CPPerspectiveCamera& camera, const CPRenderObject& holder)
{
    // Assumes a static mesh; the caller checks GetStaticMesh first.
    const CPStaticMesh& mesh = *holder.GetStaticMesh();
    Vector3 minimum;
    Vector3 maximum;
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the corner index choose max or min on x, y and z: corner 5 (binary
        // 101) is (max.x, min.y, max.z).
        const Vector3 local{(corner & 1) ? mesh.maximum.x : mesh.minimum.x,
                            (corner & 2) ? mesh.maximum.y : mesh.minimum.y,
                            (corner & 4) ? mesh.maximum.z : mesh.minimum.z};
        const Vector3 placed = TransformPoint(local, holder.GetTransform());
        // Corner 0 seeds the box, so minimum and maximum need no starting value.
        minimum = corner == 0 ? placed : ComponentMin(minimum, placed);
        maximum = corner == 0 ? placed : ComponentMax(maximum, placed);
    }
    // An axis-aligned box around the placed corners, so a rotated mesh is tested as a box larger
    // than it fills.
    return camera.IsBoxVisible(minimum, maximum);
}

// Room for at least `count`, grown by doubling so that a level's loading,
// asking once per material or holder, does not reallocate every time.
template <class T> void KeepRoom(std::vector<T>& list, std::size_t count)
{
    // Example: at capacity 10, a request for 11 reserves 20, and a request for 50 reserves 50.
    if (list.capacity() < count)
        list.reserve(std::max(count, 2 * list.capacity()));
}

} // namespace

// m_batches is built from the buffer's raw pointer, which is valid only if m_dynamicBuffer is
// initialized, that is declared, first; with no renderer the buffer gets a null device.
CPRenderList::CPRenderList(CPRender* render, int slotCount, int slotVertices, int slotIndices)
    : m_dynamicBuffer(std::make_unique<CPIVertexBuffer>(render ? render->GetDevice() : nullptr, slotCount,
                                                        slotVertices, slotIndices)),
      m_batches(m_dynamicBuffer.get()), m_render(render)
{
}

// m_frameBatches holds raw pointers into m_batches, so it is emptied first.
CPRenderList::~CPRenderList()
{
    // The batches hold the dynamic buffer; they go first.
    m_frameBatches.clear();
    m_batches.Clear();
}

// A fault already set is dropped; otherwise its bit is set before logging, so each fault is logged
// at most once in this list's life.
void CPRenderList::ReportOnce(int fault, const std::string& line)
{
    if (IsReported(fault))
        return;
    m_reported |= static_cast<std::uint32_t>(fault);
    LogLine(line + " (reported once)");
}

void CPRenderList::AddObject(const CPObjectPtr& object)
{
    auto* gameObject = object.As<CPGameObject>();
    if (!gameObject) {
        // A null object is passed over silently; only a non-game object is reported.
        if (object && !IsReported(kNoGameObject))
            ReportOnce(kNoGameObject,
                       "CPRenderList: " + object->GetTypeName() + " is no game object; not drawn");
        return;
    }
    AddGameObject(*gameObject);
}

void CPRenderList::AddGameObject(CPGameObject& gameObject)
{
    if (!gameObject.IsVisible())
        return;
    const std::int32_t kind = gameObject.Parts().GetRenderKind();
    // Render kinds other than the four listed add nothing and report nothing.
    switch (kind) {
    case CPGameObject::kMeshObject:
    case CPGameObject::kAnimatedObject:
    case CPGameObject::kSprite:
        AddRenderable(&gameObject, gameObject.Parts().GetRenderObject(), kind);
        break;
    case CPGameObject::kLight:
        AddLight(&gameObject, gameObject.Parts().GetRenderObject());
        break;
    default:
        break;
    }
}

void CPRenderList::AddRenderable(CPObject* object, const CPObjectPtr& renderObject, std::int32_t kind)
{
    auto* drawn = renderObject.As<CPRenderable>();
    if (!drawn) {
        if (!IsReported(kNoRenderable))
            ReportOnce(kNoRenderable, "CPRenderList: " + object->GetTypeName() + " of render kind " +
                                          std::to_string(kind) + " has no renderable; not drawn");
        return;
    }
    CPObject* material = drawn->PeekMaterial();
    // A holder with no geometry of its own (a shot's, whose model is its
    // child) has nothing to draw: no material is no loss there.
    if (!material && drawn->GetVertexCount() == 0 && drawn->GetIndexCount() == 0)
        return;
    if (!material) {
        if (!IsReported(kNoMaterial))
            ReportOnce(kNoMaterial, "CPRenderList: " + object->GetTypeName() + " has no material; not drawn");
        return;
    }
    CPIVBlock* batch = BatchOf(material);
    // Only a mesh render object is ever disabled.
    const CPRenderObject* holder = AsRenderObject(drawn);
    // Disabled static-mesh holders are recorded so AddStaticMeshes skips them; they are still
    // drawn through the batch below.
    if (holder && holder->IsDisabled() && holder->GetStaticMesh())
        m_frameStatics.push_back(holder);
    // The in-frame flag keeps each batch once in m_frameBatches, however many renderables it gets,
    // until ClearFrame.
    if (!batch->IsInFrame()) {
        batch->SetInFrame(true);
        m_frameBatches.push_back(batch);
    }
    batch->AddRenderable(renderObject, *drawn);
}

// Makes the material's batch ahead of the frame and sizes m_frameBatches for every batch, so
// adding batches during a frame does not reallocate while no new batch is made.
void CPRenderList::PrepareBatch(const CPObjectPtr& material)
{
    m_batches.Get(material);
    KeepRoom(m_frameBatches, m_batches.Size());
}

void CPRenderList::PrepareStaticMeshes(std::size_t holders) { KeepRoom(m_frameStatics, holders); }

CPIVBlock* CPRenderList::BatchOf(CPObject* material)
{
    // One-entry cache: repeated calls with the same material skip Find.
    if (material == m_lastMaterial)
        return m_lastBatch;
    m_lastMaterial = material;
    // A reference is taken only to make the batch.
    CPIVBlock* known = m_batches.Find(material);
    m_lastBatch = known ? known : m_batches.Get(CPObjectPtr(material));
    return m_lastBatch;
}

void CPRenderList::AddLight(CPObject* object, const CPObjectPtr& renderObject)
{
    auto* light = renderObject.As<CPLight>();
    if (!light) {
        if (!IsReported(kNoLight))
            ReportOnce(kNoLight,
                       "CPRenderList: " + object->GetTypeName() + " of the light kind has no light");
        return;
    }
    const platform::Light* record = light->UpdateLight();
    // A record is added only when UpdateLight returns one and a renderer was given.
    if (m_render && record)
        m_render->GetLights().Add(*record);
}

void CPRenderList::AddObjectTree(const CPObjectPtr& object)
{
    auto* gameObject = object.As<CPGameObject>();
    if (!gameObject) {
        AddObject(object);
        return;
    }
    // In tagged-only mode an untagged object is skipped together with its whole subtree.
    if (m_taggedOnly && gameObject->GetTag() == 0)
        return;
    AddGameObject(*gameObject);
    // AddGameObject checks only the object itself; a hidden object's children are skipped here.
    if (!gameObject->IsVisible())
        return;
    const auto& children = gameObject->Tree().GetChildren();
    for (std::size_t i = 0; i < children.size(); ++i)
        AddObjectTree(children[i]);
}

void CPRenderList::AddDynamicTree(const CPObjectPtr& object)
{
    auto* gameObject = object.As<CPGameObject>();
    if (!gameObject || !gameObject->IsVisible())
        return;
    // Only tagged mesh objects feed the dynamic buffer, but children are walked whatever the
    // parent's kind or tag.
    if (gameObject->Parts().GetRenderKind() == CPGameObject::kMeshObject && gameObject->GetTag() != 0) {
        if (auto* renderable = gameObject->Parts().GetRenderObject().As<CPRenderable>())
            m_dynamicBuffer->AddRenderable(*renderable);
    }
    const auto& children = gameObject->Tree().GetChildren();
    for (std::size_t i = 0; i < children.size(); ++i)
        AddDynamicTree(children[i]);
    // Levels of detail: every entry after the object itself. Read by index,
    // so a list that changes meanwhile is never walked past its end.
    const auto& linked = gameObject->Tree().GetLinkedObjects();
    // An entry that points back at the object is skipped, so the object is not added twice.
    for (std::size_t i = 1; i < linked.size(); ++i)
        if (linked[i].object.Get() != gameObject)
            AddDynamicTree(linked[i].object);
}

void CPRenderList::KeepOnTop(const CPObjectPtr& material)
{
    // A null material does nothing; a material not yet seen gets a batch from BatchOf, but since
    // that batch is not in the frame, no flag is set.
    if (!material)
        return;
    CPIVBlock* batch = BatchOf(material.Get());
    if (batch && batch->IsInFrame())
        batch->SetOnTop(true);
}

bool CPRenderList::LockDynamicBuffer() { return m_dynamicBuffer->Lock(0, 0, true, -1); }

void CPRenderList::UnlockDynamicBuffer() { m_dynamicBuffer->Unlock(true); }

void CPRenderList::AddStaticMeshes(const CPPerspectiveCamera& camera,
                                   const std::vector<CPRenderObject*>& holders)
{
    // Listing adds to the frame's holders; those listed before are sorted
    // once and searched.
    std::sort(m_frameStatics.begin(), m_frameStatics.end());
    // Owners that AddObject adds below land past listedBefore and are not searched, so the
    // searched range stays sorted.
    const auto listedBefore = static_cast<std::ptrdiff_t>(m_frameStatics.size());
    for (std::size_t i = 0; i < holders.size(); ++i) {
        const CPRenderObject* holder = holders[i];
        if (std::binary_search(m_frameStatics.begin(), m_frameStatics.begin() + listedBefore, holder))
            continue;
        CPGameObject* owner = holder->GetOwner();
        // A holder is taken only while it is still its owner's render object and has a static
        // mesh.
        if (!owner || owner->Parts().GetRenderObject().Get() != holder || !holder->GetStaticMesh())
            continue;
        // Both the owner's chain of visibility and the camera's view of the placed box must pass.
        if (!IsShown(*owner) || !IsMeshSeen(camera, *holder))
            continue;
        // Goes through the full AddObject path, so batching and fault reports apply as for any
        // listed object.
        AddObject(CPObjectPtr(owner));
    }
}

void CPRenderList::ClearFrame()
{
    // Each batch's own frame state is reset before the list forgets it.
    for (CPIVBlock* batch : m_frameBatches)
        batch->ClearFrame();
    m_frameBatches.clear();
    m_frameStatics.clear();
}

// Unlike BatchOf, never makes a batch and leaves the one-entry cache untouched.
CPIVBlock* CPRenderList::FindBatch(const CPObject* material) const { return m_batches.Find(material); }
