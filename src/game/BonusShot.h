#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "game/Shot.h"

// A shot that lays a pick-up on the track: the mission's random bonuses
// come through the shot manager by their kind name. Starting it sets a
// copy of its model on the ground under the position and puts it in the
// race's bonus list with the launch value, where the cars find it. The
// copies are loaded with the kind, a few of them, so that a race lays them
// without reading a file or making an object; a copy is free again once no
// longer in the list. The shot itself ends at its first step.
//
// Parameters: model (scene file), sound.
class CPBonusShot : public CPShot {
  public:
    // Copies of the model a kind keeps: more of one kind than this lying at
    // once are not laid.
    static constexpr std::size_t kCopies = 4;

    std::uint32_t GetObjectSize() const override { return sizeof(CPBonusShot); }

    CPObjectPtr Clone() override;
    bool Update() override { return false; }
    bool Init(const std::vector<std::string>& params) override;
    void Start(const Vector3& position, const Vector3& direction, float value) override;

    const std::string& GetModelName() const { return m_model; }

  private:
    // The copies of the kind, shared by the prototype and its clones; the
    // last of them to go deletes them, taking them out of the race's list
    // first.
    struct Copies {
        ~Copies();
        std::vector<CPGameObject*> objects;
        bool fullReported = false;
    };
    CPGameObject* FreeCopy() const;

    std::string m_model;
    std::shared_ptr<Copies> m_copies;
};
