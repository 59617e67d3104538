#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

class CPObject;

// The objects a weapon reached, each once, in the order they were reached.
// Damage is dealt by walking it, and a kill spends game random numbers, so
// the walk must not follow where the objects happen to lie in memory.
class CPHitList {
  public:
    explicit CPHitList(std::size_t room) { m_objects.reserve(room); }

    // False when the object was reached already.
    bool Insert(CPObject* object)
    {
        if (Contains(object))
            return false;
        m_objects.push_back(object);
        return true;
    }
    bool Contains(const CPObject* object) const
    {
        return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
    }
    bool empty() const { return m_objects.empty(); }
    std::size_t size() const { return m_objects.size(); }
    // Keeps the room, so a frame's hits allocate nothing.
    void clear() { m_objects.clear(); }
    std::vector<CPObject*>::const_iterator begin() const { return m_objects.begin(); }
    std::vector<CPObject*>::const_iterator end() const { return m_objects.end(); }

  private:
    std::vector<CPObject*> m_objects;
};
