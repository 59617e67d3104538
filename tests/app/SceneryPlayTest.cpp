// The recorded playthrough scripts/play/scenery.input through the game
// host: by the start the barrier's arm and the gate's wings move through
// their part animations while the race runs, and the barrier's warning
// lamp glows at the cars that come; the super weapon the car starts with
// goes off once, its sparks bursting round the player's car. (tests/window/SceneryShotTest.cpp looks at the
// pictures.)
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/SampleHost.h"

#include "Render/Sprite.h"
#include "core/GameObject.h"
#include "core/Singletons.h"
#include "game/GameData.h"
#include "game/Level.h"

namespace {

// The race's copies of a scenery piece: the level owns them.
std::vector<CPGameObject*> Copies(const std::string& name)
{
    std::vector<CPGameObject*> found;
    if (CPLevel* level = GetCurrentLevel())
        for (const CPObjectPtr& object : level->GetOwnedObjects())
            if (auto* piece = object.As<CPGameObject>(); piece && piece->GetName() == name)
                found.push_back(piece);
    return found;
}

// How far a part of the piece stands from its rest: the height its far
// end reaches over its hinge, from the part's placement on the piece.
float Lift(CPGameObject& piece, const std::string& part)
{
    auto* moved = piece.FindObjectInTree(part).As<CPGameObject>();
    return moved ? moved->Placement().GetPartTransform().m[0][2] : -1.0f;
}

float Swing(CPGameObject& piece, const std::string& part)
{
    auto* moved = piece.FindObjectInTree(part).As<CPGameObject>();
    return moved ? std::fabs(moved->Placement().GetPartTransform().m[0][1]) : -1.0f;
}

class SceneryPlay : public SampleHostTest {};

} // namespace

TEST_F(SceneryPlay, TheBarrierAndTheGateMoveWhileTheRaceRuns)
{
    MakeHost(PlaythroughOptions("scenery.input", false));
    ASSERT_TRUE(RunTo(40));
    const std::vector<CPGameObject*> barriers = Copies("barrier");
    const std::vector<CPGameObject*> gates = Copies("gate");
    ASSERT_EQ(barriers.size(), 1u);
    ASSERT_EQ(gates.size(), 1u);
    // The arm lies along the road as the race starts and stands nearly
    // upright a second and a half later; the wings swing open meanwhile.
    EXPECT_LT(Lift(*barriers[0], "arm"), 0.2f);
    EXPECT_LT(Swing(*gates[0], "wingl"), 0.2f);
    ASSERT_TRUE(RunTo(140));
    EXPECT_GT(Lift(*barriers[0], "arm"), 0.95f);
    EXPECT_GT(Swing(*gates[0], "wingl"), 0.9f);
    EXPECT_GT(Swing(*gates[0], "wingr"), 0.9f);
    // The warning lamp on the post faces the road, which the race's camera
    // looks along: it glows, brighter the nearer the camera is to its axis.
    auto* lampObject = barriers[0]->FindObjectInTree("warning").As<CPGameObject>();
    ASSERT_NE(lampObject, nullptr);
    auto* lamp = lampObject->Parts().GetRenderObject().As<CPSprite>();
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetVertexCount(), 4);
    EXPECT_GT(lamp->GetColour() >> 24, 76u);
    // Round the cycle the arm lies down again.
    ASSERT_TRUE(RunTo(40 + 60 * 5));
    EXPECT_LT(Lift(*barriers[0], "arm"), 0.2f);
}

TEST_F(SceneryPlay, TheSuperWeaponGoesOffOnce)
{
    MakeHost(PlaythroughOptions("scenery.input", false));
    ASSERT_TRUE(RunTo(890));
    ASSERT_EQ(GetGameData()->committedCarSettings.superWeaponCount, 1);
    ASSERT_TRUE(RunTo(910));
    EXPECT_EQ(GetGameData()->committedCarSettings.superWeaponCount, 0);
}
