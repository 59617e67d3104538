/*
 * Gives a player's car a ground shadow. CreateShadow loads the shadow model, asks the renderer to
 * make room for its decal, and tints every mesh part with the car's shadow material; DeleteShadow
 * frees that tree. Each frame DrawShadow or DrawShadowAsSeen advances the respawn fade and, when
 * the car counts as visible, calls LayShadow. LayShadow lays a ground quad under a car within 100
 * units of the camera eye and adds the shadow tree to the scene list. The draw calls lay nothing
 * until CreateShadow has filled shadow.
 */
#include "Render/EffectManager.h"
#include "Render/EffectNode.h"
#include "Render/Material.h"
#include "Render/MaterialLibrary.h"
#include "Render/PRender.h"
#include "Render/PerspectiveCamera.h"
#include "Render/RenderList.h"
#include "Render/RenderObject.h"
#include "Render/RenderObjectLoader.h"
#include "core/GameClock.h"
#include "core/Log.h"
#include "game/Car.h"
#include "game/Player.h"
#include "physics/PhysicData.h"
#include "platform/Math.h"
#include "platform/Random.h"

namespace {

// Gives every mesh part of the tree the material.
void SetTreeMaterial(CPGameObject& object, CPMaterial* material)
{
    // Only mesh parts carry a render object that takes a material. Parts of other kinds are
    // skipped, but their children are still visited.
    if (object.Parts().GetRenderKind() == CPGameObject::kMeshObject)
        if (auto* mesh = object.Parts().GetRenderObject().As<CPRenderObject>())
            mesh->SetMaterial(CPObjectPtr(material));
    // The recursion reaches every depth. A child that is not a game object is passed over together
    // with its whole subtree.
    for (const CPObjectPtr& child : object.Tree().GetChildren())
        if (auto* part = child.As<CPGameObject>())
            SetTreeMaterial(*part, material);
}

} // namespace

void CPPlayer::CreateShadow()
{
    // Both flags are reset before anything can fail, so a car that ends up without a shadow still
    // starts with them cleared.
    wrecked = false;
    combatFlag = false;
    // Any earlier shadow is freed first, so a second call does not leave the first tree behind.
    DeleteShadow();
    CPRenderObjectLoader* loader = GetRenderObjectLoader();
    // Without a loader, shadow is set empty, and the check below then treats it like a model that
    // failed to load.
    shadow = loader ? loader->LoadRenderObject("shadow.rdf", 0) : CPObjectPtr();
    auto* object = shadow.As<CPGameObject>();
    if (!object) {
        LogLine("CPPlayer::CreateShadow: \"shadow.rdf\" did not load; " + modelName + " casts no shadow");
        return;
    }
    // The shadow is laid anew every frame the car is seen: its room is made
    // here, not in the race.
    if (CPRender* render = GetRender())
        render->PrepareGroundDecal(shadow);
    const CPCar* car = GetCar();
    CPMaterialLibrary* library = GetMaterialLibrary();
    // With no car, no shadow name or no library, the shadow keeps the materials it was loaded
    // with.
    if (!car || car->GetShadowName().empty() || !library)
        return;
    SetTreeMaterial(*object, library->GetMaterial("shadow.fx", {car->GetShadowName()}, 0));
}

void CPPlayer::DeleteShadow()
{
    // shadow is cleared before the tree is deleted, so it never points at a freed tree.
    auto* object = shadow.As<CPGameObject>();
    shadow = CPObjectPtr();
    if (object)
        CPGameObject::DeleteTree(object);
}

void CPPlayer::DrawShadow(CPPerspectiveCamera* camera)
{
    // The fade advances even when nothing is drawn, so it keeps time while the car is off screen
    // or has no shadow.
    UpdateRespawnFade(GetFrameTime());
    CPRender* render = GetRender();
    if (!camera || !render || !shadow)
        return;
    // Visibility is judged by the car's own box, not by the shadow's.
    const AxisBox& box = Placement().GetOwnBox();
    if (camera->IsBoxVisible(box.minimum, box.maximum))
        LayShadow(*camera, *render);
}

void CPPlayer::DrawShadowAsSeen(CPPerspectiveCamera* camera, bool ownBoxSeen)
{
    UpdateRespawnFade(GetFrameTime());
    CPRender* render = GetRender();
    // The caller has already tested visibility and passes the result in ownBoxSeen.
    if (camera && render && shadow && ownBoxSeen)
        LayShadow(*camera, *render);
}

void CPPlayer::LayShadow(CPPerspectiveCamera& camera, CPRender& render)
{
    // The squared distance is compared with 10000, so no shadow is laid beyond 100 units from the
    // eye. Because the test is negated, a NaN distance also returns, since any comparison with NaN
    // is false.
    if (!(LengthSquared(GetPosition() - camera.Eye()) < 10000.0f))
        return;
    // The decal is laid under the car as the car stands.
    const Matrix4 placement = MatrixFromQuaternion(GetRotation()) *
                              TranslationMatrix(GetPosition().x, GetPosition().y, GetPosition().z);
    // When AddGroundQuad reports false, nothing was laid, and the tree is not added to the scene.
    if (!render.AddGroundQuad(shadow, placement, CPObjectPtr(Parts().GetPhysicData())))
        return;
    // The decal is laid in world coordinates and drawn as it is laid.
    CPObjectPtr list;
    // GetSceneObject fills list. If list does not resolve to a render list, the quad stays laid
    // but the tree is not added.
    render.GetSceneObject(list);
    if (auto* scene = list.As<CPRenderList>())
        scene->AddObjectTree(shadow);
}
