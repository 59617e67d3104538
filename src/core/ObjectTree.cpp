#include "core/ObjectTree.h"

#include <algorithm>

#include "core/GameObject.h"

// The map of children by name takes its buckets with its first child: most
// of a level's thousands of objects have none, and buckets made ahead for
// each held megabytes through the race.
CPObjectTree::CPObjectTree(CPGameObject& object) : m_object(object) {}

CPGameObject* CPObjectTree::GetChildAt(std::size_t index) const
{
    return static_cast<CPGameObject*>(m_children[index].Get());
}

CPGameObject* CPObjectTree::GetLinkedAt(std::size_t index) const
{
    auto* object = static_cast<CPGameObject*>(m_linkedObjects[index].object.Get());
    return object == &m_object ? nullptr : object;
}

bool CPObjectTree::IsSelfOrAncestor(const CPGameObject* object) const
{
    for (const CPGameObject* up = object; up; up = up->Tree().m_parent) {
        if (up == &m_object)
            return true;
    }
    return false;
}

CPGameObject* CPObjectTree::FindInTree(const std::string& name) const
{
    // Entries left empty by a failed GetChildByName count as absent.
    auto named = m_childrenByName.find(name);
    if (named != m_childrenByName.end() && named->second)
        return static_cast<CPGameObject*>(named->second.Get());
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        if (CPGameObject* found = GetChildAt(i)->Tree().FindInTree(name))
            return found;
    }
    return nullptr;
}

void CPObjectTree::Attach(CPObjectPtr child, CPGameObject& object)
{
    object.Tree().m_parent = &m_object;
    m_children.push_back(child);
    m_childrenByName[object.GetName()] = child;
}

void CPObjectTree::Detach(CPGameObject& child)
{
    auto listed = std::find_if(m_children.begin(), m_children.end(),
                               [&child](const CPObjectPtr& entry) { return entry.Get() == &child; });
    if (listed != m_children.end())
        m_children.erase(listed);
    // The name may meanwhile belong to another child.
    auto named = m_childrenByName.find(child.GetName());
    if (named != m_childrenByName.end() && named->second.Get() == &child)
        m_childrenByName.erase(named);
    child.Tree().m_parent = nullptr;
}

void CPObjectTree::AddLinked(CPObjectPtr object, std::int32_t distance)
{
    m_linkedObjects.push_back({CPObjectPtr(object.As<CPGameObject>()), distance});
}

void CPObjectTree::UnlinkChildren()
{
    for (const CPObjectPtr& child : m_children)
        static_cast<CPGameObject*>(child.Get())->Tree().m_parent = nullptr;
}

void CPObjectTree::ReleaseAll()
{
    // The first level of detail is the object itself: let the pointers go
    // while it still is one.
    m_linkedObjects.clear();
    m_children.clear();
    m_childrenByName.clear();
}
