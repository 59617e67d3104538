// Instancing of game objects from loaded prototypes, and the flames that
// built objects start.
#include "core/GameObject.h"

#include <string>

#include "core/GameObjectParts.h"
#include "core/Log.h"
#include "core/Task.h"

namespace {

// The name of the child object a flame burns in.
const char kFlameName[] = "flame";

// Flames run before the ordinary tasks of the objects they burn on.
constexpr int kFlamePriority = 200;

// Only tasks that can duplicate themselves (particle systems) are copied:
// an empty duplicate leaves the copy without a render object.
CPObjectPtr CopyTask(const CPObjectPtr& source, CPGameObject* owner)
{
    auto* task = source.As<CPTask>();
    if (!task)
        return CPObjectPtr();
    CPObjectPtr copy = task->Duplicate();
    if (auto* part = copy.As<CPRenderPart>())
        part->SetOwner(owner);
    return copy;
}

// A render object of the prototype's kind for the owner; empty when the
// prototype holds none of its kind.
CPObjectPtr CopyRenderObject(const CPGameObject& prototype, CPGameObject* owner)
{
    const CPObjectPtr source = prototype.Parts().GetRenderObject();
    const std::int32_t kind = prototype.Parts().GetRenderKind();
    if (kind == CPGameObject::kTaskObject)
        return CopyTask(source, owner);
    auto* part = source.As<CPRenderPart>();
    if (!part || part->GetPartKind() != kind)
        return CPObjectPtr();
    return part->CopyFor(owner);
}

bool HasRenderKind(std::int32_t kind)
{
    return kind >= CPGameObject::kMeshObject && kind <= CPGameObject::kTaskObject;
}

} // namespace

void CPGameObject::Build(CPObjectPtr prototype)
{
    const auto* source = prototype.As<CPGameObject>();
    if (!source) {
        LogLine("CPGameObject " + m_name + ": no game object to build from");
        return;
    }
    // Copying an object into its own tree would copy the copies for ever.
    if (source->m_tree.IsSelfOrAncestor(this)) {
        LogLine("CPGameObject " + m_name + ": cannot be built from " + source->m_name +
                ", which it is or lies under");
        return;
    }

    m_placement.CopyBoxesFrom(source->m_placement);
    m_data.GetDescription() = source->m_data.GetDescription();

    const std::int32_t kind = source->m_parts.GetRenderKind();
    CPObjectPtr renderObject = CopyRenderObject(*source, this);
    if (!renderObject && HasRenderKind(kind)) {
        LogLine("CPGameObject " + source->m_name + ": no render object of kind " + std::to_string(kind) +
                " to copy; the copy has none");
    }
    m_parts.SetRenderObject(renderObject, renderObject ? kind : kNoRenderObject);

    m_placement.CopyPartBoxesFrom(source->m_placement);

    for (const auto& entry : source->m_parts.GetAnimations()) {
        auto* animation = entry.second.As<CPRenderPart>();
        CPObjectPtr copy = animation ? animation->CopyAnimationFor(this) : CPObjectPtr();
        if (copy)
            SetAnimation(entry.first, copy);
    }

    for (const CPObjectPtr& entry : source->m_tree.GetChildren()) {
        const auto* original = static_cast<const CPGameObject*>(entry.Get());
        auto* child = new CPGameObject(original->m_name);
        AddChild(CPObjectPtr(child));
        child->Build(entry);
    }

    m_parts.SetShadowMaterial(source->m_parts.GetShadowMaterial());
    m_parts.SetFireMaterial(source->m_parts.GetFireMaterial());
    m_data.SetFlameEffect(source->m_data.GetFlameEffect());
    m_placement.CopyPlaceFrom(source->m_placement);
    m_name = source->m_name;
    m_visible = source->m_visible;
    m_tag = source->m_tag;
    m_scriptObject = source->m_scriptObject;
    m_data.SetLabel(source->m_data.GetLabel());

    if (CPPhysicsPart* body = source->m_parts.GetPhysicsPart())
        m_parts.SetPhysicData(body->CopyFor(this));

    m_placement.Reshaped();
    UpdateBounds();
}

void CPGameObject::StartFlame(float strength)
{
    if (m_data.GetFlameEffect() >= 0) {
        CPObjectPtr effect;
        if (CPFlameSource* manager = GetFlameSource())
            effect = manager->DuplicateParticleSystem(m_data.GetFlameEffect()); // logs a bad index
        else
            LogLine("CPGameObject " + m_name + ": no effect manager to start a flame");
        if (effect) {
            auto* flame = new CPGameObject(kFlameName);
            if (auto* part = effect.As<CPRenderPart>())
                part->SetOwner(flame);
            flame->m_parts.SetRenderObject(effect, kTaskObject);
            AddChild(CPObjectPtr(flame));
            // Starting the flame through its object lets the object end it
            // again when the tree is deactivated.
            flame->Activate(kFlamePriority);
            SetPosition(GetPosition());
            UpdateBounds();
        }
        // Used up even when no flame came of it: a bad index is reported once.
        m_data.SetFlameEffect(-1);
    }
    for (std::size_t i = 0; i < m_tree.GetChildren().size(); ++i)
        m_tree.GetChildAt(i)->StartFlame(strength);
}
