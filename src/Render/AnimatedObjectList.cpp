/*
 * Holds the live animated objects in the order they were made and advances those whose owner is in
 * the running game. Add and Remove keep each object's m_list in step with membership; the
 * destructor clears it for every object still listed, so their destructors never reach a list that
 * is gone.
 */
#include "Render/AnimatedObjectList.h"

#include <algorithm>

#include "Render/AnimatedObject.h"
#include "core/GameObject.h"

namespace {

bool IsInGame(const CPGameObject* owner)
{
    if (!owner || !owner->IsActive())
        return false;
    // An owner counts only if it and every ancestor up its tree are visible.
    for (const CPGameObject* level = owner; level; level = level->Tree().GetParentObject())
        if (!level->IsVisible())
            return false;
    return true;
}

} // namespace

CPAnimatedObjectList::~CPAnimatedObjectList()
{
    for (CPAnimatedObject* animated : m_live)
        animated->m_list = nullptr;
}

void CPAnimatedObjectList::Add(CPAnimatedObject* animated)
{
    m_live.push_back(animated);
    animated->m_list = this;
}

void CPAnimatedObjectList::Remove(CPAnimatedObject* animated)
{
    // Erase-remove drops every entry of that pointer.
    m_live.erase(std::remove(m_live.begin(), m_live.end(), animated), m_live.end());
    animated->m_list = nullptr;
}

void CPAnimatedObjectList::Advance(double gameTime)
{
    // By index: an event may make or free animated objects.
    for (std::size_t i = 0; i < m_live.size(); ++i) {
        CPAnimatedObject* animated = m_live[i];
        if (IsInGame(animated->GetOwner()))
            animated->Advance(gameTime);
    }
}
