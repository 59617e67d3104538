#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Object.h"

class CPGameObject;

// A game object's links in the tree of objects: its children (by smart
// pointer, in order and by name), the raw link to its parent and its levels
// of detail. The game object changes the links (AddChild, AddLod) and keeps
// its boxes in step with them; everyone else reads them here.
class CPObjectTree {
  public:
    // One level of detail: an object (or an empty pointer) and the
    // distance from which it is shown. The object itself is the first entry.
    struct LinkedObject {
        CPObjectPtr object;
        std::int32_t distance = 0;
    };

    explicit CPObjectTree(CPGameObject& object);
    CPObjectTree(const CPObjectTree&) = delete;
    CPObjectTree& operator=(const CPObjectTree&) = delete;

    CPGameObject* GetParentObject() const { return m_parent; }
    const std::vector<CPObjectPtr>& GetChildren() const { return m_children; }
    CPGameObject* GetChildAt(std::size_t index) const;
    const std::vector<LinkedObject>& GetLinkedObjects() const { return m_linkedObjects; }
    // The level of detail at the index; null for an empty entry and for the
    // object itself, which would recurse for ever.
    CPGameObject* GetLinkedAt(std::size_t index) const;

    // Whether the object is the tree's own object or lies above it.
    bool IsSelfOrAncestor(const CPGameObject* object) const;
    // The own children by name first, then each child's tree in order,
    // depth first; null when the name is nowhere in the tree.
    CPGameObject* FindInTree(const std::string& name) const;
    // The name map's entry, made empty when the name is not there.
    CPObjectPtr& NamedEntry(const std::string& name) { return m_childrenByName[name]; }

    // The links of AddChild and AddLod: the child must not be linked to
    // a parent.
    void Attach(CPObjectPtr child, CPGameObject& object);
    void Detach(CPGameObject& child);
    void AddLinked(CPObjectPtr object, std::int32_t distance);
    // The children lose their parent link (they are not deleted).
    void UnlinkChildren();
    // Every list lets go of its objects.
    void ReleaseAll();
    void ReleaseLinked() { m_linkedObjects.clear(); }

  private:
    CPGameObject& m_object;
    std::vector<LinkedObject> m_linkedObjects;
    std::vector<CPObjectPtr> m_children;
    std::unordered_map<std::string, CPObjectPtr> m_childrenByName;
    CPGameObject* m_parent = nullptr;
};
