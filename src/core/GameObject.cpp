#include "core/GameObject.h"

#include <cstdio>
#include <unordered_set>
#include <utility>

#include "core/FileReader.h"
#include "core/GameClock.h"
#include "core/GameObjectParts.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/ObjectHandle.h"
#include "core/ObjectRegistry.h"
#include "core/ScriptObject.h"
#include "core/Singletons.h"
#include "core/XmlBounds.h"
#include "core/XmlText.h"
#include "core/Enemy.h"

namespace {

// The folder of the object descriptions.
const char kDescriptionFolder[] = "Data\\Descriptions\\";

// Damage reaches the enemy behaviour scaled by this factor.
constexpr float kEnemyDamageFactor = 1.0f;

// Whether a ray can hit anything in the object's subtree: its tree box
// takes in every part box below it but those of seen-only parts, which no
// ray meets, so an empty one holds none. Most parts of a car (its guns,
// their flashes, its wheels) hold none, and every shot's ray walked them.
bool HoldsPartBoxes(const CPGameObject& object)
{
    // A part left for later holds none, and no part below it does: the
    // twins whose placement waits are parts without part boxes, and giving
    // them any places them first. Asking their tree box would place them.
    if (object.Placement().IsLeftForLater())
        return false;
    return !object.Placement().GetTreeBox().IsEmpty();
}

// Begins a task in the kernel with a priority. A task that was ended but
// not yet swept out of the list leaves its old place first, so that it is
// never listed twice.
void StartTask(CPTask* task, int priority)
{
    CPKernel* kernel = GetKernel();
    if (!task || !kernel)
        return;
    if (!task->IsRunning())
        kernel->RemoveTask(task);
    task->SetPriority(priority);
    CPObjectPtr pointer(task);
    kernel->AddTask(pointer);
}

// Tells the object's script object the event, when it has one.
void SendEvent(CPScriptObject* scriptObject, const char* command, const std::string& params)
{
    if (!scriptObject)
        return;
    if (CPObjectRegistry* registry = GetObjectRegistry())
        registry->SendCommandByObject(CPObjectPtr(scriptObject), command, params);
}

// Takes the child from its parent, whose boxes took it in as it was.
void LeaveParent(CPGameObject& child)
{
    CPGameObject* parent = child.Tree().GetParentObject();
    if (!parent)
        return;
    parent->Placement().SettleBoxesUpward();
    parent->Placement().Reshaped();
    parent->Tree().Detach(child);
}

void ClearTagRecursive(CPGameObject& object)
{
    object.SetTag(0);
    const CPObjectTree& tree = object.Tree();
    for (std::size_t i = 0; i < tree.GetChildren().size(); ++i)
        ClearTagRecursive(*tree.GetChildAt(i));
}

} // namespace

CPGameObject::CPGameObject(std::string name) : m_tree(*this), m_placement(*this), m_name(std::move(name)) {}

CPGameObject::~CPGameObject()
{
    CPGameObject::Deactivate();
    LeaveParent(*this);
    m_tree.UnlinkChildren();
    m_parts.Release();
    m_tree.ReleaseAll();
}

void CPGameObject::DeleteTree(CPGameObject* root)
{
    if (!root)
        return;
    // The tree, then the trees of the levels of detail hanging off it, each
    // object once however the lists meet.
    std::vector<CPGameObject*> doomed;
    std::unordered_set<CPGameObject*> seen;
    std::vector<CPObjectPtr> gathered;
    root->CollectObjects(gathered);
    for (std::size_t next = 0; next < gathered.size(); ++next) {
        auto* object = static_cast<CPGameObject*>(gathered[next].Get());
        if (!seen.insert(object).second)
            continue;
        doomed.push_back(object);
        for (std::size_t k = 1; k < object->m_tree.GetLinkedObjects().size(); ++k) {
            CPGameObject* linked = object->m_tree.GetLinkedAt(k);
            if (linked && !seen.count(linked))
                linked->CollectObjects(gathered);
        }
    }
    gathered.clear();
    // Levels of detail may point at objects that go earlier: every list lets
    // go while all are still there.
    for (CPGameObject* object : doomed)
        object->m_tree.ReleaseLinked();
    // Any order is safe: a child that goes first leaves its parent, a
    // parent that goes first leaves its children without parent.
    for (CPGameObject* object : doomed)
        delete object;
}

void CPGameObject::CollectObjects(std::vector<CPObjectPtr>& objects)
{
    objects.push_back(CPObjectPtr(this));
    for (std::size_t i = 0; i < m_tree.GetChildren().size(); ++i)
        m_tree.GetChildAt(i)->CollectObjects(objects);
}

// --- Tree ------------------------------------------------------------------

void CPGameObject::AddChild(CPObjectPtr child)
{
    auto* object = child.As<CPGameObject>();
    if (!object || object->m_tree.IsSelfOrAncestor(this))
        return;
    m_placement.SettleBoxesUpward();
    // It leaves with the matrices it had under its old parent.
    object->m_placement.SettlePlacement();
    LeaveParent(*object);
    m_placement.Reshaped();
    m_tree.Attach(child, *object);
}

CPObjectPtr CPGameObject::GetChildByName(const std::string& name) { return m_tree.NamedEntry(name); }

CPObjectPtr CPGameObject::FindObjectInTree(const std::string& name) const
{
    return CPObjectPtr(m_tree.FindInTree(name));
}

void CPGameObject::AddLod(CPObjectPtr object, std::int32_t distance)
{
    m_tree.AddLinked(object, distance);
    m_placement.Reshaped();
}

// --- Placement -------------------------------------------------------------

void CPGameObject::SetPosition(const Vector3& position)
{
    for (std::size_t i = 1; i < m_tree.GetLinkedObjects().size(); ++i) {
        if (CPGameObject* linked = m_tree.GetLinkedAt(i))
            linked->SetPosition(position);
    }
    m_placement.MoveTo(position);
    if (CPPhysicsPart* body = m_parts.GetPhysicsPart())
        body->SetPosition(position);
}

void CPGameObject::SetRotation(const Quaternion& rotation)
{
    for (std::size_t i = 1; i < m_tree.GetLinkedObjects().size(); ++i) {
        if (CPGameObject* linked = m_tree.GetLinkedAt(i))
            linked->SetRotation(rotation);
    }
    m_placement.TurnTo(rotation);
    if (CPPhysicsPart* body = m_parts.GetPhysicsPart())
        body->SetRotation(rotation);
}

bool CPGameObject::IntersectRay(RayQuery& ray)
{
    // The shooter's whole tree: a shot leaves from one of its parts.
    if (ray.ignored == this)
        return false;
    const CPObjectPlacement& placement = m_placement;
    placement.SettleBoxes();
    bool hit = false;
    if (m_pickable && placement.GetTreeBox().IntersectSegment(ray.origin, ray.direction, ray.length)) {
        bool partHit = false;
        for (const CPBoundingBox& box : placement.GetPartBoxes()) {
            if (box.IntersectRay(ray.origin, ray.direction, ray.length, ray.hitFace))
                partHit = true;
        }
        if (partHit) {
            ray.hitObject = CPObjectPtr(this);
            ray.hitOwner = GetScriptOwner();
            hit = true;
        }
    }
    for (std::size_t i = 0; i < m_tree.GetChildren().size(); ++i) {
        CPGameObject* child = m_tree.GetChildAt(i);
        if (!child->Placement().IsVisualOnly() && HoldsPartBoxes(*child) && child->IntersectRay(ray))
            hit = true;
    }
    return hit;
}

// --- Activation ------------------------------------------------------------

void CPGameObject::Activate(int priority)
{
    if (m_active)
        return;
    m_active = true;
    StartTask(m_parts.GetIdleAnimation().As<CPTask>(), priority);
    if (m_parts.GetRenderKind() == kTaskObject && m_visible) {
        CPTask* task = m_parts.GetRenderObject().As<CPTask>();
        if (task && !task->IsRunning())
            StartTask(task, priority);
    }
    for (std::size_t i = 0; i < m_tree.GetChildren().size(); ++i)
        m_tree.GetChildAt(i)->Activate(priority);
    if (m_scriptObject) {
        StartTask(m_scriptObject, priority);
        SendEvent(m_scriptObject, "add_object", FormatObjectHandle(this));
    }
}

void CPGameObject::Deactivate()
{
    if (!m_active)
        return;
    if (m_parts.GetRenderKind() == kTaskObject) {
        if (CPTask* task = m_parts.GetRenderObject().As<CPTask>())
            task->End();
    }
    m_active = false;
    if (CPTask* idle = m_parts.GetIdleAnimation().As<CPTask>())
        idle->End();
    for (std::size_t i = 0; i < m_tree.GetChildren().size(); ++i)
        m_tree.GetChildAt(i)->Deactivate();
    SendEvent(m_scriptObject, "delete_object", FormatObjectHandle(this));
}

void CPGameObject::OnAnimationEnd() { SendEvent(m_scriptObject, "animation_end", FormatObjectHandle(this)); }

// --- Script and events -----------------------------------------------------

void CPGameObject::SetOwnerObject(CPObjectPtr scriptObject)
{
    auto* script = scriptObject.As<CPScriptObject>();
    if (!script)
        return;
    ClearTagRecursive(*this);
    m_scriptObject = script;
}

CPObjectPtr CPGameObject::GetOwnerObject() const { return CPObjectPtr(m_scriptObject); }

CPObjectPtr CPGameObject::GetScriptOwner()
{
    CPGameObject* object = this;
    while (!object->m_scriptObject && object->m_tree.GetParentObject())
        object = object->m_tree.GetParentObject();
    return CPObjectPtr(object);
}

void CPGameObject::OnDamage(const Vector3& source, const Vector3& hitPosition, float amount, bool noHitEffect,
                            bool quiet)
{
    if (m_scriptObject && !quiet) {
        char text[64];
        std::snprintf(text, sizeof(text), "%.2f", amount);
        SendEvent(m_scriptObject, "damage", text);
    }
    if (m_enemy)
        m_enemy->TakeDamage(source, hitPosition, amount * kEnemyDamageFactor, noHitEffect, quiet);
}

void CPGameObject::ChooseEnemyAttack()
{
    if (m_enemy)
        m_enemy->PlayAttackAnimation();
}

void CPGameObject::HandleEnemyHit()
{
    if (m_enemy)
        m_enemy->Strike();
}

// --- Animations ------------------------------------------------------------

void CPGameObject::StartAnimation(const CPAnimationRequest& request, bool restart)
{
    if (m_parts.GetRenderKind() == kAnimatedObject) {
        if (CPRenderPart* animated = m_parts.PartOfKind(kAnimatedObject))
            animated->StartAnimation(request, restart, GetGameClock().gameTime);
    }
    for (std::size_t i = 0; i < m_tree.GetChildren().size(); ++i)
        m_tree.GetChildAt(i)->StartAnimation(request, restart);
}

void CPGameObject::AttachRenderObject()
{
    if (CPObjectPtr fire = m_parts.GetFireMaterial()) {
        const std::int32_t kind = m_parts.GetRenderKind();
        if (kind == kMeshObject || kind == kAnimatedObject) {
            if (CPRenderPart* part = m_parts.PartOfKind(kind))
                part->SetMaterial(fire);
        }
    }
    for (std::size_t i = 0; i < m_tree.GetChildren().size(); ++i)
        m_tree.GetChildAt(i)->AttachRenderObject();
}

void CPGameObject::SetAnimation(const std::string& name, CPObjectPtr animation)
{
    m_tag = 0;
    m_parts.SetAnimation(name, animation);
}

// --- Flags -----------------------------------------------------------------

void CPGameObject::SetMarkRecursive(std::uint8_t value)
{
    m_tag = value;
    for (std::size_t i = 1; i < m_tree.GetLinkedObjects().size(); ++i) {
        if (CPGameObject* linked = m_tree.GetLinkedAt(i))
            linked->SetMarkRecursive(value);
    }
}

// --- Description -----------------------------------------------------------

bool CPGameObject::LoadDescription(bool quietWhenMissing)
{
    const std::string fileName = kDescriptionFolder + m_data.GetDescriptionFile();
    TiXmlDocument& description = m_data.GetDescription();
    description.Clear();
    CPFileReader reader(fileName, false);
    if ((quietWhenMissing ? reader.LoadIfPresent() : reader.Load()) != S_OK)
        return false;
    // The parser recurses once per nested element: a text nested too deep
    // for the stack, or too large to parse in good time, never reaches it.
    const XmlBoundsCheck bounds = CheckXmlBounds(reader.GetData(), reader.GetDataSize());
    if (bounds.excess != XmlExcess::None) {
        LogLine("The description " + fileName + " of " + m_name +
                " is refused: " + DescribeXmlExcess(bounds));
        return false;
    }
    // The reader's bytes carry no terminator, and the parser may step
    // over one.
    const std::string text = XmlParseText(reader.GetData(), reader.GetDataSize());
    description.Parse(text.c_str());
    if (description.Error()) {
        LogLine("The description " + fileName + " of " + m_name +
                " is not well-formed XML: " + description.ErrorDesc());
        // Half a document is no description.
        description.Clear();
        return false;
    }
    return true;
}
