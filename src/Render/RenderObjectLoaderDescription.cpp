// Render descriptions: what a scene file's section makes of the part of
// its name.
#include <cstdlib>
#include <functional>
#include <memory>

#include "Render/AnimatedObject.h"
#include "Render/Material.h"
#include "Render/MaterialLibrary.h"
#include "Render/PRender.h"
#include "Render/PartAnimation.h"
#include "Render/PartAnimationFile.h"
#include "Render/RenderObject.h"
#include "Render/RenderObjectLoader.h"
#include "Render/Sprite.h"
#include "Render/VertexEffectFactory.h"
#include "core/DirectoryEnumerator.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/ObjectRegistry.h"
#include "core/Singletons.h"

namespace {

// Compared to the effect name exactly, so only this spelling takes the holey shadow material.
const char kHoleyEffect[] = "holey.fx";
const char kHoleyShadowEffect[] = "holey_shadow.fx";
// Appended to the stem of texturefile1: "bark.tga" looks for "bark_fire.tga".
const char kFireSuffix[] = "_fire.tga";
// Fixed material options used for the holey shadow and fire materials instead of the part's type
// plus option.
const int kHoleyShadowOption = 16;
const int kFireOption = 20;

// The value of a key, "" when absent.
const std::string& Value(const SceneSection& description, const char* key)
{
    // A static empty string lets a reference be returned for a missing key.
    static const std::string kEmpty;
    const auto found = description.find(key);
    return found == description.end() ? kEmpty : found->second;
}

bool Has(const SceneSection& description, const char* key) { return description.count(key) != 0; }

int IntValue(const SceneSection& description, const char* key)
{
    // atoi gives 0 for an absent or non-numeric value.
    return std::atoi(Value(description, key).c_str());
}

// A file counts as present when enumerating its path finds a first entry.
bool FileExists(const std::string& path) { return CPDirectoryEnumerator(path).FindFirst() == S_OK; }

// Empty, with a log line, when no material library exists; otherwise the library's material for
// these textures and option.
CPObjectPtr GetMaterial(const std::string& effect, const std::vector<std::string>& textures, int option)
{
    CPMaterialLibrary* library = GetMaterialLibrary();
    if (!library) {
        LogLine("No material library for the effect \"" + effect + "\"");
        return CPObjectPtr();
    }
    return CPObjectPtr(library->GetMaterial(effect, textures, option));
}

// Dispatches on the part's render kind; a render object that does not cast to the kind's class is
// left without a material.
void SetMaterial(CPGameObject& object, const CPObjectPtr& material)
{
    CPObjectPtr renderObject = object.Parts().GetRenderObject();
    switch (object.Parts().GetRenderKind()) {
    case CPGameObject::kMeshObject:
        if (auto* mesh = renderObject.As<CPRenderObject>())
            mesh->SetMaterial(material);
        break;
    case CPGameObject::kAnimatedObject:
        if (auto* animated = renderObject.As<CPAnimatedObject>())
            animated->SetMaterial(material);
        break;
    case CPGameObject::kSprite:
        if (auto* sprite = renderObject.As<CPSprite>())
            sprite->SetMaterial(material);
        break;
    default:
        break; // lights and task objects take no material
    }
}

} // namespace

void CPRenderObjectLoader::ReadRenderDescription(CPObjectPtr objectPtr, const SceneSection& description,
                                                 int option)
{
    auto* object = objectPtr.As<CPGameObject>();
    if (!object)
        return;
    ChooseMaterials(*object, description, option);
    ApplyFlags(*object, description);
    ChooseFireMaterial(*object, description);
    AttachScript(*object, description);
    // A part gets either vertex effects or a static mesh, never both.
    if (Has(description, "vertexeffect"))
        AttachVertexEffects(*object, Value(description, "vertexeffect"));
    else
        RegisterStaticMesh(*object);
    if (Has(description, "animation"))
        LoadPartAnimations(*object, Value(description, "animation"));
}

void CPRenderObjectLoader::ChooseMaterials(CPGameObject& object, const SceneSection& description, int option)
{
    // texturefile1 always takes the first slot, even when absent and empty; texturefiles 2–4 are
    // added only when present.
    std::string effect = Value(description, "effectfile");
    std::vector<std::string> textures = {Value(description, "texturefile1")};
    for (const char* key : {"texturefile2", "texturefile3", "texturefile4"}) {
        if (Has(description, key))
            textures.push_back(Value(description, key));
    }

    // A part may have a shadow texture of its own, drawn by an effect of
    // the same stem; both must exist.
    if (m_shadowTextureMode && effect.size() >= 3) {
        // With folder "shad", part "door" and suffix "_s.tga" the texture is "shad\door_s.tga";
        // the effect "wall.fx" loses its last three characters and gains the effect suffix.
        const std::string texture = m_shadowTextureFolder + "\\" + object.GetName() + m_shadowTextureSuffix;
        const std::string shadowEffect = effect.substr(0, effect.size() - 3) + m_shadowEffectSuffix;
        if (FileExists("Data\\Textures\\" + texture) && FileExists("Data\\Effects\\" + shadowEffect)) {
            textures.push_back(texture);
            effect = shadowEffect;
        }
    }

    // The material type is the section's "type" plus option: type 2 with option 1 asks for 3.
    const CPObjectPtr material = GetMaterial(effect, textures, IntValue(description, "type") + option);
    // Only parts that cast a shadow get a shadow material: the holey effect gets one from the same
    // textures, any other effect the renderer's default, or an empty one with no renderer.
    if (object.Placement().HasShadow()) {
        if (effect == kHoleyEffect) {
            object.Parts().SetShadowMaterial(GetMaterial(kHoleyShadowEffect, textures, kHoleyShadowOption));
        } else {
            CPRender* render = GetRender();
            object.Parts().SetShadowMaterial(render ? render->GetDefaultShadowMaterial() : CPObjectPtr());
        }
    }
    SetMaterial(object, material);
}

void CPRenderObjectLoader::ApplyFlags(CPGameObject& object, const SceneSection& description)
{
    // Each key changes the part only when present; any non-zero value means on.
    if (Has(description, "visible"))
        object.SetVisible(IntValue(description, "visible") != 0);
    if (Has(description, "shadow"))
        object.Placement().SetShadow(IntValue(description, "shadow") != 0);
    if (Has(description, "param"))
        object.Data().SetText(Value(description, "param"));
    if (Has(description, "collision"))
        object.SetPickable(IntValue(description, "collision") != 0);
    if (Has(description, "flametype"))
        object.Data().SetFlameEffect(IntValue(description, "flametype"));
}

void CPRenderObjectLoader::ChooseFireMaterial(CPGameObject& object, const SceneSection& description)
{
    const std::string& first = Value(description, "texturefile1");
    // The stem runs up to the first dot; a name without a dot is kept whole, and an absent
    // texturefile1 gives "_fire.tga".
    const std::string fire = first.substr(0, first.find('.')) + kFireSuffix;
    if (FileExists("Data\\Textures\\" + fire))
        object.Parts().SetFireMaterial(GetMaterial(kHoleyEffect, {fire}, kFireOption));
}

void CPRenderObjectLoader::AttachScript(CPGameObject& object, const SceneSection& description)
{
    if (!Has(description, "script"))
        return;
    const std::string& name = Value(description, "script");
    CPObjectRegistry* registry = GetObjectRegistry();
    // With no registry the script counts as not registered.
    CPObjectPtr script = registry ? registry->FindObject(name) : CPObjectPtr();
    if (!script) {
        LogLine("Part \"" + object.GetName() + "\" names the script object \"" + name +
                "\", which is not registered");
        return;
    }
    object.SetOwnerObject(script);
}

void CPRenderObjectLoader::AttachVertexEffects(CPGameObject& object, const std::string& value)
{
    CPObjectPtr renderObject = object.Parts().GetRenderObject();
    CPVertexEffectChain* chain = nullptr;
    std::function<void()> markEffects;
    bool clearTag = false;
    // Mesh and animated objects also clear the part's tag for each effect added; sprites keep
    // theirs.
    if (auto* mesh = renderObject.As<CPRenderObject>()) {
        chain = &mesh->GetEffects();
        markEffects = [mesh] { mesh->SetHasEffects(true); };
        clearTag = true;
    } else if (auto* animated = renderObject.As<CPAnimatedObject>()) {
        chain = &animated->GetEffects();
        markEffects = [animated] { animated->SetHasEffects(true); };
        clearTag = true;
    } else if (auto* sprite = renderObject.As<CPSprite>()) {
        chain = &sprite->GetEffects();
        markEffects = [sprite] { sprite->SetHasEffects(true); };
    } else {
        // Lights and task objects write no vertices.
        return;
    }

    // The value is "name args;name args", each args part comma-separated, such as "wave 1,2".
    for (const std::string& entry : SplitFields(value, ";")) {
        const std::vector<std::string> words = SplitFields(entry, " ");
        std::unique_ptr<CPVertexEffect> effect =
            CreateVertexEffect(Field(words, 0), SplitFields(Field(words, 1), ","));
        if (!effect) {
            LogLine("Part \"" + object.GetName() + "\": no vertex effect can be made of \"" + entry + "\"");
            continue;
        }
        chain->Add(std::move(effect));
        // Marked only for effects that were created; an entry that fails is logged and skipped.
        markEffects();
        if (clearTag)
            object.SetTag(0);
    }
}

void CPRenderObjectLoader::RegisterStaticMesh(CPGameObject& object)
{
    // Only mesh objects are registered.
    if (object.Parts().GetRenderKind() != CPGameObject::kMeshObject)
        return;
    auto* mesh = object.Parts().GetRenderObject().As<CPRenderObject>();
    // A node without geometry (a group node) has nothing to hold.
    if (!mesh || mesh->IsDisabled() || mesh->GetVertices().empty() || mesh->GetIndices().empty())
        return;
    CPRender* render = GetRender();
    if (!render) {
        LogLine("No renderer to hold the static mesh of part \"" + object.GetName() + "\"");
        return;
    }
    // The name is the mesh-load prefix followed by the part name, so parts of different mesh files
    // with the same name get different static meshes.
    const std::string name = m_meshName + object.GetName();
    CPStaticMesh* registered =
        render->RegisterStaticMesh(name, mesh->GetVertices().data(), mesh->GetIndices().data(),
                                   mesh->GetVertexCount(), mesh->GetIndexCount());
    // A mesh the renderer could not take keeps drawing through the batches.
    if (!registered)
        return;
    mesh->SetName(name);
    mesh->SetStaticMesh(registered);
    // Once registered, the mesh is disabled, and the IsDisabled check above stops a second
    // registration.
    mesh->SetDisabled(true);
}

void CPRenderObjectLoader::LoadPartAnimations(CPGameObject& object, const std::string& value)
{
    std::vector<CPObjectPtr> subtree;
    // The subtree is collected once, and every entry below is applied to the same members.
    object.CollectObjects(subtree);
    for (const std::string& entry : SplitFields(value, ";")) {
        const std::vector<std::string> fields = SplitFields(entry, ",");
        const std::string& animationName = Field(fields, 0);
        PartAnimationTracks tracks;
        // An entry whose file cannot be loaded is skipped.
        if (!LoadPartAnimationFile(Field(fields, 1), tracks))
            continue;
        for (const CPObjectPtr& member : subtree) {
            auto* part = static_cast<CPGameObject*>(member.Get());
            const auto found = tracks.find(part->GetName());
            if (found == tracks.end())
                continue;
            // Every part moves by a track of its own (parts may share a
            // name); the file's tracks go when the entry is done.
            auto* track = new CPPartAnimation();
            // The new track takes the file's track object for the matching name, so every part of
            // that name gets an instance of its own.
            track->Assign(CPObjectPtr(found->second.get()));
            track->SetOwner(part);
            part->SetAnimation(animationName, track);
        }
    }
}
