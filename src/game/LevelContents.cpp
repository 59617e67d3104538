/*
 * Holds a level's owned objects in slots. ReplaceHeld deletes an outgoing object, and
 * DeleteOwnedObjects gathers the owned list, opponents and named slots, then deletes each distinct
 * object once. Setters reject objects of the wrong type with a log line and leave the slot
 * unchanged.
 */
#include "game/LevelContents.h"

#include <algorithm>
#include <unordered_set>

#include "Render/QuadTreeNode.h"
#include "core/GameObject.h"
#include "core/GameSettings.h"
#include "core/Log.h"
#include "game/LevelIndex.h"
#include "game/Spline.h"

CPLevelContents::~CPLevelContents() = default;

void CPLevelContents::DeleteHeld(CPObjectPtr& slot)
{
    CPObject* object = slot.Get();
    slot = CPObjectPtr();
    if (!object)
        return;
    // A game object is deleted through DeleteTree with its whole tree; anything else is deleted
    // with plain delete.
    if (auto* gameObject = dynamic_cast<CPGameObject*>(object))
        CPGameObject::DeleteTree(gameObject);
    else
        delete object;
}

void CPLevelContents::ReplaceHeld(CPObjectPtr& slot, CPObjectPtr next)
{
    // Setting the held object again does nothing; otherwise it would be deleted and then held.
    if (slot == next)
        return;
    DeleteHeld(slot);
    slot = next;
}

void CPLevelContents::DeleteOwnedObjects()
{
    // Every reference is let go before anything is deleted, and an object
    // entered in two slots is deleted once.
    std::vector<CPObject*> held;
    for (CPObjectPtr& object : m_ownedObjects)
        held.push_back(object.Get());
    m_ownedObjects.clear();
    // Opponent cars are collected here too, so a car that is also in the owned list is deleted
    // only once.
    held.insert(held.end(), m_opponents.begin(), m_opponents.end());
    m_opponents.clear();
    for (CPObjectPtr* slot : {&m_player, &m_camera, &m_levelScene, &m_roadCollision, &m_terrain,
                              &m_pathSpline, &m_leftBorder, &m_rightBorder, &m_recordGhost, &m_lensFlare}) {
        held.push_back(slot->Get());
        *slot = CPObjectPtr();
    }
    std::unordered_set<CPObject*> deleted;
    for (CPObject* object : held) {
        // Null slots are skipped, and insert fails for a pointer already seen.
        if (!object || !deleted.insert(object).second)
            continue;
        // DeleteHeld takes a slot, so each raw pointer is wrapped in a temporary one.
        CPObjectPtr last(object);
        DeleteHeld(last);
    }
}

void CPLevelContents::SetPlayer(CPObjectPtr player)
{
    // A null player is accepted and clears the slot.
    if (player && !player.As<CPGameObject>()) {
        LogLine("CPLevel: the player car must be a game object");
        return;
    }
    // The camera target is dropped whenever it was the old player, even if the same player is set
    // again.
    if (cameraTarget == m_player.Get())
        cameraTarget = nullptr;
    ReplaceHeld(m_player, player);
}

CPGameObject* CPLevelContents::GetPlayer() const { return m_player.As<CPGameObject>(); }

void CPLevelContents::AddOpponent(CPObjectPtr car)
{
    auto* gameObject = car.As<CPGameObject>();
    if (!gameObject) {
        LogLine("CPLevel: an opponent car must be a game object");
        return;
    }
    // A car already listed is ignored, so its index in the list stays fixed.
    if (std::find(m_opponents.begin(), m_opponents.end(), gameObject) != m_opponents.end())
        return;
    m_opponents.push_back(gameObject);
}

void CPLevelContents::SetCamera(CPObjectPtr camera) { ReplaceHeld(m_camera, camera); }

void CPLevelContents::SetSplines(CPObjectPtr path, CPObjectPtr left, CPObjectPtr right)
{
    ReplaceHeld(m_pathSpline, path);
    ReplaceHeld(m_leftBorder, left);
    ReplaceHeld(m_rightBorder, right);
}

CPSpline* CPLevelContents::GetPathSpline() const { return m_pathSpline.As<CPSpline>(); }
CPSpline* CPLevelContents::GetLeftBorder() const { return m_leftBorder.As<CPSpline>(); }
CPSpline* CPLevelContents::GetRightBorder() const { return m_rightBorder.As<CPSpline>(); }

void CPLevelContents::SetLevelScene(CPObjectPtr scene) { ReplaceHeld(m_levelScene, scene); }
void CPLevelContents::SetRoadCollision(CPObjectPtr object) { ReplaceHeld(m_roadCollision, object); }
void CPLevelContents::SetTerrain(CPObjectPtr terrain) { ReplaceHeld(m_terrain, terrain); }
void CPLevelContents::SetRecordGhost(CPObjectPtr ghost) { ReplaceHeld(m_recordGhost, ghost); }
void CPLevelContents::SetLensFlare(CPObjectPtr lensFlare) { ReplaceHeld(m_lensFlare, lensFlare); }

void CPLevelContents::AddOwnedObject(CPObjectPtr object)
{
    if (object)
        m_ownedObjects.push_back(object);
}

void CPLevelContents::SetQuadTreeRoot(std::unique_ptr<CPQuadTreeNode> root)
{
    m_quadTreeRoot = std::move(root);
}

void CPLevelContents::SetBranchRoot(CPObjectPtr root)
{
    // A null root is accepted and clears the slot.
    if (root && !dynamic_cast<CPLevelIndex*>(root.Get())) {
        LogLine("CPLevel: the branch root does not answer level queries");
        return;
    }
    ReplaceHeld(m_branchRoot, root);
}

CPLevelIndex* CPLevelContents::GetIndex() const
{
    // While the quad-tree setting is nonzero, this returns null whatever root is held.
    if (GetGameSettings().quadTree != 0)
        return nullptr;
    return dynamic_cast<CPLevelIndex*>(m_branchRoot.Get());
}
