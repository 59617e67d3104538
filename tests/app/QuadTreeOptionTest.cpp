// The host's quad-tree depth (the game's --quad-tree): a race's level then
// sorts its scenery into a quad tree instead of its own tree of branches,
// and a depth the tree does not build leaves the setting as it was.
#include <gtest/gtest.h>

#include "support/SampleHost.h"

#include <set>
#include <string>
#include <vector>

#include "Render/PRender.h"
#include "Render/QuadTreeNode.h"
#include "core/GameObject.h"
#include "core/GameSettings.h"
#include "core/Singletons.h"
#include "game/Level.h"

namespace {

class QuadTreeOption : public SampleHostTest {
  protected:
    // The sample game's first race, started from the menu.
    CPLevel* StartRace(std::int32_t depth)
    {
        GameHost::Options options = PlaythroughOptions("scenery.input", false);
        options.quadTree = depth;
        MakeHost(options);
        return RunTo(60) ? GetCurrentLevel() : nullptr;
    }
};

// The names of the objects the tree's leaves hand over, in leaf order.
void CollectLeafObjects(const CPQuadTreeNode& node, std::vector<std::string>& names)
{
    for (int i = 0; i < 4; ++i) {
        if (const CPQuadTreeNode* child = node.GetChild(i))
            CollectLeafObjects(*child, names);
    }
    for (const CPObjectPtr& object : node.GetTreeObjects())
        names.push_back(object.As<CPGameObject>()->GetName());
}

} // namespace

TEST_F(QuadTreeOption, ADepthBuildsTheQuadTreeInsteadOfTheBranches)
{
    CPLevel* level = StartRace(3);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(GetGameSettings().quadTree, 3);
    EXPECT_NE(level->GetQuadTreeRoot(), nullptr);
    EXPECT_FALSE(level->GetBranchRoot());
}

TEST_F(QuadTreeOption, ADepthTheTreeDoesNotBuildLeavesTheBranches)
{
    CPLevel* level = StartRace(9);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(GetGameSettings().quadTree, 0);
    EXPECT_EQ(level->GetQuadTreeRoot(), nullptr);
    EXPECT_TRUE(level->GetBranchRoot());
}

TEST_F(QuadTreeOption, EveryPieceOfTheCircuitsRoadStandsInTheTree)
{
    CPLevel* level = StartRace(4);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->GetQuadTreeRoot(), nullptr);
    std::vector<std::string> names;
    CollectLeafObjects(*level->GetQuadTreeRoot(), names);
    // The drawn road comes in pieces placed where they lie ("l1road_a" on);
    // none is left out on a dividing line of the tree.
    std::set<std::string> pieces;
    for (const std::string& name : names) {
        if (name.rfind("l1road_", 0) == 0)
            pieces.insert(name);
    }
    EXPECT_EQ(pieces.size(), 25u);
}

TEST_F(QuadTreeOption, TheRecordedRaceDrawsItsRoadThroughTheTree)
{
    GameHost::Options options = PlaythroughOptions("quad-tree.input", false);
    options.quadTree = 4;
    MakeHost(options);
    ASSERT_TRUE(RunTo(300));
    CPLevel* level = GetCurrentLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->GetQuadTreeRoot(), nullptr);
    CPRender* render = GetRender();
    ASSERT_NE(render, nullptr);
    // Every frame the leaves near the camera hand their pieces over; the
    // count only grows.
    const std::int32_t before = render->GetHandedOverCount();
    ASSERT_TRUE(RunTo(900));
    const std::int32_t handed = render->GetHandedOverCount() - before;
    EXPECT_GT(handed, 600);
    // Not everything every frame: the far cells stay out.
    std::vector<std::string> names;
    CollectLeafObjects(*level->GetQuadTreeRoot(), names);
    EXPECT_LT(handed, static_cast<std::int32_t>(names.size()) * 600);
}
