#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/ObjectData.h"
#include "core/ObjectParts.h"
#include "core/ObjectPlacement.h"
#include "core/ObjectTree.h"
#include "core/RayQuery.h"
#include "platform/MathTypes.h"

class CPEnemy;
struct CPAnimationRequest;
class CPScriptObject;

// The base of every scriptable scene object: a node of a tree (children by
// smart pointer, a raw parent link) with a position and rotation, one
// render object of a given kind, optional physics data, named animations
// and a script object that hears the object's events as commands:
// "add_object" on activation, "delete_object" on deactivation,
// "animation_end" when an animation of the object ends and "damage".
//
// Ownership: the object deletes its render object, its physics data and its
// animations when it is destroyed (tasks among them leave the kernel
// first). It does not delete its children, its levels of detail, its
// physics companion, its materials, its script object or its enemy: the
// children merely lose their parent link, so whoever owns a tree deletes it
// whole with DeleteTree. A script object must outlive the objects that
// report to it, since the destructor deactivates the object.
class CPGameObject : public CPObject {
  public:
    // What the render object is.
    enum RenderKind : std::int32_t {
        kMeshObject = 0,     // CPRenderObject
        kAnimatedObject = 1, // CPAnimatedObject
        kLight = 2,          // CPLight
        kSprite = 3,         // CPSprite
        kTaskObject = 4,     // a task: part animation or particle system
        kNoRenderObject = 5, // empty objects and group roots
    };

    using LinkedObject = CPObjectTree::LinkedObject;

    explicit CPGameObject(std::string name);
    ~CPGameObject() override;

    CPGameObject(const CPGameObject&) = delete;
    CPGameObject& operator=(const CPGameObject&) = delete;

    std::uint32_t GetObjectSize() const override { return sizeof(CPGameObject); }
    std::string GetTypeName() const override { return "CPGameObject - " + m_name; }

    // Appends the object, then the subtree of each child in order (parents
    // before their children).
    virtual void CollectObjects(std::vector<CPObjectPtr>& objects);
    // Once until the next Deactivate: adds the object's tasks (its idle
    // animation, a visible task render object, its script object) to the
    // kernel with the priority, activates the children and tells the script
    // "add_object".
    virtual void Activate(int priority);
    // Once after Activate: ends the object's tasks (not the script's),
    // deactivates the children and tells the script "delete_object".
    virtual void Deactivate();
    // Makes this freshly made object a deep copy of the prototype: boxes,
    // description, a render object of its own made from the prototype's,
    // part boxes, animations (a copied "idle" loops as the copy's own idle
    // animation), a copy of every child built the same way, materials,
    // placement, flags, script link and physics data of its own. Nothing
    // that holds render objects, animations or physics data is shared with
    // the prototype afterwards. A prototype that is empty, of another
    // class, or this object or one of its ancestors is refused with a line
    // in the log.
    virtual void Build(CPObjectPtr prototype);
    // Called by the object's animation when its track ends.
    virtual void OnAnimationEnd();

    // Deletes the object, its descendants and their levels of detail, each
    // once. The tree must not be referenced from outside afterwards.
    static void DeleteTree(CPGameObject* root);

    const std::string& GetName() const { return m_name; }
    // Renames a root object (a parent's name map keeps the old name).
    void SetName(const std::string& name) { m_name = name; }

    // --- Tree ----------------------------------------------------------------

    // The links to the parent, the children and the levels of detail.
    CPObjectTree& Tree() { return m_tree; }
    const CPObjectTree& Tree() const { return m_tree; }
    // Makes the object a child: parent link, end of the child vector and the
    // name map (an earlier child of that name leaves the map, not the
    // vector). A child of another parent is taken from it first; null, and
    // an object that would become its own ancestor, are refused.
    void AddChild(CPObjectPtr child);
    // This object's child of that name only; a miss leaves an empty entry
    // under the name and returns an empty pointer.
    CPObjectPtr GetChildByName(const std::string& name);
    // The own children by name first, then each child's tree in order,
    // depth first. Empty when the name is nowhere in the tree.
    CPObjectPtr FindObjectInTree(const std::string& name) const;
    CPObjectPtr GetParent() const { return CPObjectPtr(m_tree.GetParentObject()); }
    // Appends a level of detail; anything but a game object is kept as an
    // empty entry.
    void AddLod(CPObjectPtr object, std::int32_t distance);

    // --- Placement ---------------------------------------------------------

    // The position, rotation, matrices and boxes.
    CPObjectPlacement& Placement() { return m_placement; }
    const CPObjectPlacement& Placement() const { return m_placement; }
    // Sets the value on every level of detail after the first entry, then on
    // the object, marks the bounds for rebuilding and moves the physics body.
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);
    const Vector3& GetPosition() const { return m_placement.GetPosition(); }
    const Quaternion& GetRotation() const { return m_placement.GetRotation(); }
    // Places the object, its levels of detail and its subtree when it moved
    // (CPObjectPlacement::UpdateBounds).
    void UpdateBounds() { m_placement.UpdateBounds(); }
    // Takes the box as the object's oriented box and rebuilds the own box.
    void SetBoundingBox(const CPBoundingBox& box) { m_placement.SetBoundingBox(box); }
    // Tests the ray against the part boxes of the object (unless it is not
    // pickable or is the ignored one) and then of every descendant. A nearer
    // hit shortens the ray and records the object and its script owner.
    // True when anything in the tree was hit.
    bool IntersectRay(RayQuery& ray);

    // --- Script and events -------------------------------------------------

    // A script object makes the object and its whole subtree lose their tag
    // and becomes the receiver of the object's events (not counted). An
    // empty pointer, or one to anything but a script object, changes
    // nothing.
    void SetOwnerObject(CPObjectPtr scriptObject);
    CPObjectPtr GetOwnerObject() const;
    CPScriptObject* GetScriptObject() const { return m_scriptObject; }
    // The nearest object from here up the tree that has a script object;
    // the root when none has.
    CPObjectPtr GetScriptOwner();

    // Tells the script "damage" with the amount unless quiet, then hands
    // everything to the enemy behaviour. The quiet byte reaches the enemy as
    // its oil-only flag.
    void OnDamage(const Vector3& source, const Vector3& hitPosition, float amount, bool noHitEffect,
                  bool quiet);
    // The enemy hooks of the animated object: the end of an animation and
    // its report point. Nothing happens without an enemy behaviour.
    void ChooseEnemyAttack();
    void HandleEnemyHit();
    CPEnemy* GetEnemy() const { return m_enemy; }
    void SetEnemy(CPEnemy* enemy) { m_enemy = enemy; }

    // --- Parts and animations ----------------------------------------------

    // The render object, animations, materials and physics data.
    CPObjectParts& Parts() { return m_parts; }
    const CPObjectParts& Parts() const { return m_parts; }
    // Plays the requested animation on an animated render object from the
    // current game time (a name already playing is left alone unless
    // restart is set), then passes the request to every child.
    void StartAnimation(const CPAnimationRequest& request, bool restart);
    // Once per flame index: a copy of the effect manager's particle system
    // at the index starts burning in a new child "flame" (priority 200),
    // placed by this object, and the index is used up. Then every child
    // does the same. The strength only travels down the tree.
    void StartFlame(float strength);
    // Puts the fire material, when there is one, on a mesh render object
    // or an animated object (other kinds keep theirs), then does the same
    // for every child.
    void AttachRenderObject();
    // Clears the tag and stores the animation (CPObjectParts::SetAnimation).
    void SetAnimation(const std::string& name, CPObjectPtr animation);
    // The physics-side companion (a car's driving model); held, not owned.
    CPObjectPtr GetPhysicsObject() const { return m_parts.GetPhysicsObject(); }

    // --- Flags -------------------------------------------------------------

    bool IsActive() const { return m_active; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    // The tag byte: the level code's detail mark.
    std::uint8_t GetTag() const { return m_tag; }
    void SetTag(std::uint8_t tag) { m_tag = tag; }
    // The tag of this object and, recursively, of its levels of detail
    // after the first entry (not of its children).
    void SetMarkRecursive(std::uint8_t value);
    // Whether rays can hit the object (its children are tested regardless).
    bool IsPickable() const { return m_pickable; }
    void SetPickable(bool pickable) { m_pickable = pickable; }

    // --- Data of the loaders and the game ----------------------------------

    CPObjectData& Data() { return m_data; }
    const CPObjectData& Data() const { return m_data; }
    // Reads the description file from "Data\Descriptions" (from disk or a
    // pack) into the description document. False, with a line in the log,
    // when the file cannot be read or is not well-formed XML; a file that
    // is not there at all goes unreported when asked.
    bool LoadDescription(bool quietWhenMissing = false);

  private:
    // The tree, placed first, is the last to go: the others reach it.
    CPObjectTree m_tree;
    CPObjectPlacement m_placement;
    CPObjectParts m_parts;
    CPObjectData m_data;
    bool m_active = false;
    std::string m_name;
    bool m_visible = true;
    std::uint8_t m_tag = 1;
    CPScriptObject* m_scriptObject = nullptr;
    bool m_pickable = true;
    CPEnemy* m_enemy = nullptr;
};
