#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Object.h"
#include "game/HitList.h"

namespace {

class Reachable : public CPObject {
  public:
    std::uint32_t GetObjectSize() const override { return sizeof(*this); }
    std::string GetTypeName() const override { return "Reachable"; }
};

// The same objects reached in the same order, laid out in memory once
// rising and once falling: the list walks them in the order reached
// both times, and each once however often it was reached.
TEST(HitListTest, WalksInTheOrderReachedWhereverTheObjectsLie)
{
    std::vector<Reachable> pool(4);
    for (const bool falling : {false, true}) {
        std::vector<CPObject*> reached;
        for (std::size_t i = 0; i < pool.size(); ++i)
            reached.push_back(&pool[falling ? pool.size() - 1 - i : i]);
        CPHitList hits(8);
        for (CPObject* object : reached)
            EXPECT_TRUE(hits.Insert(object));
        EXPECT_FALSE(hits.Insert(reached[1]));
        EXPECT_FALSE(hits.Insert(reached[0]));
        const std::vector<CPObject*> walked(hits.begin(), hits.end());
        EXPECT_EQ(walked, reached);
        hits.clear();
        EXPECT_TRUE(hits.empty());
        EXPECT_FALSE(hits.Contains(reached[2]));
    }
}

} // namespace
