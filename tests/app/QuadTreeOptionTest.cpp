// The host's quad-tree depth (the game's --quad-tree): a race's level then
// sorts its scenery into a quad tree instead of its own tree of branches,
// and a depth the tree does not build leaves the setting as it was.
#include <gtest/gtest.h>

#include "support/SampleHost.h"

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
