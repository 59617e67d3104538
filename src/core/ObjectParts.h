#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/Object.h"

class CPPhysicData;
class CPPhysicsPart;
class CPRenderPart;

// What a game object holds besides itself: its render object of one kind,
// its named animations, its shared materials, its physics data and its
// physics-side companion. The render object, the animations and the
// physics data are owned: replacing one deletes the old one unless it is
// the same, and DeleteOwned deletes them all. The materials and the
// companion are only held.
class CPObjectParts {
  public:
    CPObjectParts();
    CPObjectParts(const CPObjectParts&) = delete;
    CPObjectParts& operator=(const CPObjectParts&) = delete;

    // Takes the render object and its kind (CPGameObject::RenderKind); the
    // previous render object is deleted unless it is the same one.
    void SetRenderObject(CPObjectPtr renderObject, std::int32_t kind);
    CPObjectPtr GetRenderObject() const { return m_renderObject; }
    std::int32_t GetRenderKind() const { return m_renderKind; }
    // The render object as the mesh that follows the world matrix, when it
    // is one.
    CPRenderPart* GetMeshPart() const { return m_meshPart; }
    // The render object as the part of that kind; null when it is of
    // another.
    CPRenderPart* PartOfKind(std::int32_t kind) const;

    // Stores the animation under the name (an animation stored there before
    // is deleted unless it is the same one). Exactly "idle" also makes it
    // the idle animation, which loops and starts with activation.
    void SetAnimation(const std::string& name, CPObjectPtr animation);
    const std::unordered_map<std::string, CPObjectPtr>& GetAnimations() const { return m_animations; }
    CPObjectPtr GetIdleAnimation() const { return m_idleAnimation; }
    bool IsAnimationSet() const { return m_animationSet; }

    // Takes the physics data (the previous one is deleted unless it is the
    // same); anything but CPPhysicData is refused.
    void SetPhysicData(CPObjectPtr physicData);
    // A template only so that core needs no more of the class than its
    // name: the physics data is complete wherever it is asked for.
    template <class Data = CPPhysicData> Data* GetPhysicData() const
    {
        return static_cast<Data*>(m_physicData.Get());
    }
    // The physics data as core knows it; null without physics data.
    CPPhysicsPart* GetPhysicsPart() const { return m_physicsPart; }
    // The physics-side companion (a car's driving model); held, not owned.
    CPObjectPtr GetPhysicsObject() const { return m_physicsCompanion; }
    void SetPhysicsObject(CPObjectPtr companion) { m_physicsCompanion = companion; }

    // Shared materials, held by reference.
    CPObjectPtr GetShadowMaterial() const { return m_shadowMaterial; }
    void SetShadowMaterial(CPObjectPtr material) { m_shadowMaterial = material; }
    CPObjectPtr GetFireMaterial() const { return m_fireMaterial; }
    void SetFireMaterial(CPObjectPtr material) { m_fireMaterial = material; }

    // The object's end: a task render object ends, the held parts are let
    // go and the owned ones deleted, each once (tasks leave the kernel
    // first).
    void Release();

  private:
    void DeleteOwned();

    bool m_animationSet = false;
    std::unordered_map<std::string, CPObjectPtr> m_animations;
    CPObjectPtr m_idleAnimation;
    CPObjectPtr m_shadowMaterial;
    CPObjectPtr m_fireMaterial;
    CPObjectPtr m_renderObject;
    std::int32_t m_renderKind;
    // m_renderObject as the mesh that follows the world matrix, when it is
    // one; every placement hands it over.
    CPRenderPart* m_meshPart = nullptr;
    CPObjectPtr m_physicData;
    CPPhysicsPart* m_physicsPart = nullptr; // m_physicData as the body it moves
    CPObjectPtr m_physicsCompanion;
};
