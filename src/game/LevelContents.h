#pragma once

#include <memory>
#include <vector>

#include "core/Object.h"

class CPGameObject;
class CPLevelIndex;
class CPQuadTreeNode;
class CPSpline;

// What a loaded level holds and owns: the player car and the opponent
// cars, the camera, the splines, the level scene, the road collision
// object, the terrain, the record ghost, the lens flare, further owned
// objects and the spatial index (branch tree or quad tree). Each owning
// slot deletes what it held when it is given something else, and
// DeleteOwnedObjects deletes everything, each object exactly once, so an
// object must sit in only one of them. The level (game/Level.h) is built
// on it.
class CPLevelContents {
  public:
    CPLevelContents() = default;
    CPLevelContents(const CPLevelContents&) = delete;
    CPLevelContents& operator=(const CPLevelContents&) = delete;

    void SetPlayer(CPObjectPtr player);
    CPGameObject* GetPlayer() const;
    // The opponent cars in creation order; their index is their identity in
    // the race places.
    void AddOpponent(CPObjectPtr car);
    const std::vector<CPGameObject*>& GetOpponents() const { return m_opponents; }
    // The car the camera follows (not owned).
    CPGameObject* cameraTarget = nullptr;

    void SetCamera(CPObjectPtr camera);
    // The game camera with a reference added; empty before loading.
    CPObjectPtr GetCamera() const { return m_camera; }

    // The splines named "c_path", "left" and "right".
    void SetSplines(CPObjectPtr path, CPObjectPtr left, CPObjectPtr right);
    // The path spline with a reference added.
    CPObjectPtr GetSpline() const { return m_pathSpline; }
    CPSpline* GetPathSpline() const;
    CPSpline* GetLeftBorder() const;
    CPSpline* GetRightBorder() const;

    void SetLevelScene(CPObjectPtr scene);
    CPObjectPtr GetLevelScene() const { return m_levelScene; }
    void SetRoadCollision(CPObjectPtr object);
    CPObjectPtr GetRoadCollision() const { return m_roadCollision; }
    void SetTerrain(CPObjectPtr terrain);
    CPObjectPtr GetTerrain() const { return m_terrain; }
    void SetRecordGhost(CPObjectPtr ghost);
    CPObjectPtr GetRecordGhost() const { return m_recordGhost; }
    void SetLensFlare(CPObjectPtr lensFlare);
    CPObjectPtr GetLensFlare() const { return m_lensFlare; }
    void AddOwnedObject(CPObjectPtr object);
    const std::vector<CPObjectPtr>& GetOwnedObjects() const { return m_ownedObjects; }

    // The root of the level branches; it must implement CPLevelIndex.
    void SetBranchRoot(CPObjectPtr root);
    CPObjectPtr GetBranchRoot() const { return m_branchRoot; }
    // The quad-tree root (built instead of the branches when the quad-tree
    // switch is set); the level deletes it.
    void SetQuadTreeRoot(std::unique_ptr<CPQuadTreeNode> root);
    CPQuadTreeNode* GetQuadTreeRoot() const { return m_quadTreeRoot.get(); }

  protected:
    // The owner deletes the contents (DeleteOwnedObjects) in its own
    // order, before this goes.
    ~CPLevelContents();

    // Deletes what the slot holds (a game object with its whole tree) and
    // empties the slot first, so that no pointer releases a freed object.
    static void DeleteHeld(CPObjectPtr& slot);
    // Deletes what the slot holds unless it is `next`, and holds `next`.
    static void ReplaceHeld(CPObjectPtr& slot, CPObjectPtr next);
    // The branch tree answering the level's questions; null while the
    // quad-tree switch is set or there is none.
    CPLevelIndex* GetIndex() const;
    void DeleteOwnedObjects();

    CPObjectPtr m_recordGhost;
    std::vector<CPObjectPtr> m_ownedObjects;
    CPObjectPtr m_lensFlare;
    CPObjectPtr m_pathSpline;
    CPObjectPtr m_leftBorder;
    CPObjectPtr m_rightBorder;
    CPObjectPtr m_levelScene;
    CPObjectPtr m_roadCollision;
    CPObjectPtr m_terrain;
    CPObjectPtr m_branchRoot;
    std::unique_ptr<CPQuadTreeNode> m_quadTreeRoot;
    CPObjectPtr m_camera;
    CPObjectPtr m_player;
    std::vector<CPGameObject*> m_opponents;
};
