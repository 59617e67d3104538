#include "core/ObjectParts.h"

#include <algorithm>
#include <vector>

#include "core/GameObject.h"
#include "core/GameObjectParts.h"
#include "core/Kernel.h"
#include "core/Task.h"
#include "core/Singletons.h"

namespace {

// Deletes an object the game object owns; a task leaves the kernel first.
void DeleteOwnedObject(CPObject* object)
{
    if (!object)
        return;
    CPKernel* kernel = GetKernel();
    if (CPTask* task = dynamic_cast<CPTask*>(object); task && kernel)
        kernel->RemoveTask(task);
    delete object;
}

// Takes the pointer's object out of it and deletes it, unless it is the
// object that replaces it.
void ReplaceOwned(CPObjectPtr& slot, const CPObjectPtr& replacement)
{
    CPObject* old = slot.Get();
    slot = replacement;
    if (old != replacement.Get())
        DeleteOwnedObject(old);
}

} // namespace

// The map of animations takes its buckets with its first animation: few
// objects have any.
CPObjectParts::CPObjectParts() : m_renderKind(CPGameObject::kNoRenderObject) {}

CPRenderPart* CPObjectParts::PartOfKind(std::int32_t kind) const
{
    auto* part = m_renderObject.As<CPRenderPart>();
    return part && part->GetPartKind() == kind ? part : nullptr;
}

void CPObjectParts::SetRenderObject(CPObjectPtr renderObject, std::int32_t kind)
{
    m_meshPart = nullptr;
    ReplaceOwned(m_renderObject, renderObject);
    m_renderKind = kind;
    if (kind == CPGameObject::kMeshObject)
        m_meshPart = PartOfKind(CPGameObject::kMeshObject);
}

void CPObjectParts::SetAnimation(const std::string& name, CPObjectPtr animation)
{
    m_animationSet = true;
    CPObjectPtr& slot = m_animations[name];
    CPObject* old = slot.Get();
    slot = animation;
    if (name == "idle") {
        m_idleAnimation = animation;
        if (auto* partAnimation = animation.As<CPRenderPart>())
            partAnimation->SetLooping(true);
    }
    if (!old || old == animation.Get())
        return;
    // The replaced animation goes unless it is still stored elsewhere.
    if (m_idleAnimation.Get() == old)
        return;
    for (const auto& entry : m_animations) {
        if (entry.second.Get() == old)
            return;
    }
    DeleteOwnedObject(old);
}

void CPObjectParts::SetPhysicData(CPObjectPtr physicData)
{
    auto* part = physicData.As<CPPhysicsPart>();
    if (physicData && !part)
        return;
    // Set first, so the pointer never outlives the data it stands for.
    m_physicsPart = part;
    ReplaceOwned(m_physicData, physicData);
}

void CPObjectParts::Release()
{
    if (m_renderKind == CPGameObject::kTaskObject) {
        if (CPTask* task = m_renderObject.As<CPTask>())
            task->End();
    }
    m_shadowMaterial = CPObjectPtr();
    m_fireMaterial = CPObjectPtr();
    m_physicsCompanion = CPObjectPtr();
    DeleteOwned();
}

void CPObjectParts::DeleteOwned()
{
    // An object may sit in more than one slot (an animation under two
    // names): delete each once, after every slot has let it go.
    std::vector<CPObject*> owned;
    auto take = [&owned](CPObjectPtr& slot) {
        CPObject* object = slot.Get();
        slot = CPObjectPtr();
        if (object && std::find(owned.begin(), owned.end(), object) == owned.end())
            owned.push_back(object);
    };
    take(m_physicData);
    m_physicsPart = nullptr;
    m_meshPart = nullptr;
    take(m_renderObject);
    take(m_idleAnimation);
    for (auto& entry : m_animations)
        take(entry.second);
    m_animations.clear();
    for (CPObject* object : owned)
        DeleteOwnedObject(object);
}
