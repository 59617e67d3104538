// The recorded playthrough scripts/play/shop-auto.input on the real host:
// the shop's Auto sells the starting kit back and fits the dearest preset
// the money then pays for, its engine's badge shown; a profile loaded
// refits the starting kit and takes the badge away; and a starting kit
// naming an item the shop does not sell loses that item, the menu saying
// which.
#include <string>

#include <gtest/gtest.h>

#include "core/Singletons.h"
#include "game/GameData.h"
#include "interface/Interface.h"
#include "interface/Window.h"
#include "support/SampleHost.h"

namespace {

// The starting kit (Data\player.dat): the machine gun and one smart bomb,
// 400 + 500, with a new profile's 1500: 2400 to spend. The first
// mission's dearest preset, 3750, is more; the next, the machine gun and
// the engine, costs 1300.
constexpr float kMoneyAfterAuto = 2400.0f - 1300.0f;

class ShopAutoPlay : public SampleHostTest {
  protected:
    // Whether the engine's badge shows on the shop, open at the time.
    static bool BadgeShown()
    {
        const CPInterface* shop = ActiveScreenWith("auto");
        const CPWindow* badge = shop ? shop->FindWindow("engine1") : nullptr;
        return badge && badge->IsVisible();
    }
};

TEST_F(ShopAutoPlay, AutoFitsTheDearestPresetTheMoneyAndTheKitPayFor)
{
    MakeHost(PlaythroughOptions("shop-auto.input"));
    ASSERT_TRUE(RunTo(50));
    ASSERT_NE(ActiveScreenWith("auto"), nullptr) << "the shop did not open";
    EXPECT_EQ(ActiveScreenText("money"), "Money 1500");
    EXPECT_FALSE(BadgeShown());

    ASSERT_TRUE(RunTo(90));
    const CPGameData& data = *GetGameData();
    EXPECT_EQ(data.money, kMoneyAfterAuto);
    EXPECT_EQ(ActiveScreenText("money"), "Money 1100");
    EXPECT_EQ(ActiveScreenText("message"), "Kit fitted");
    EXPECT_EQ(ActiveScreenText("fitted"), "Car: Roof gun, Big engine");
    CPCarSettings runner;
    runner.weapon1 = "mgun";
    runner.engine = "engine1";
    EXPECT_TRUE(data.committedCarSettings == runner) << "the kit fitted is not the one the race takes";
    EXPECT_TRUE(BadgeShown()) << "the engine's badge did not show";
    CPGameData saved;
    ASSERT_TRUE(saved.LoadSave("save0.sav"));
    EXPECT_EQ(saved.points, 1100) << "the profile did not keep the money left";

    // Auto again: the same preset is the best, and nothing changes.
    ASSERT_TRUE(RunTo(120));
    EXPECT_EQ(ActiveScreenText("message"), "Nothing better to fit");
    EXPECT_EQ(data.money, kMoneyAfterAuto);

    // The profile made for the shop has a driver of its name, kept in its
    // save; loaded, it is fitted with the starting kit: no engine, no badge.
    ASSERT_TRUE(RunTo(260));
    EXPECT_EQ(ActiveScreenText("notice"), "Driving: Sample");
    ASSERT_TRUE(RunTo(340));
    EXPECT_EQ(data.committedCarSettings.engine, "");
    EXPECT_EQ(data.committedCarSettings.superWeapon, "smartbomb");
    ASSERT_NE(ActiveScreenWith("auto"), nullptr) << "the shop did not open again";
    EXPECT_FALSE(BadgeShown()) << "the badge stayed after the engine went";
}

TEST_F(ShopAutoPlay, AStartingKitItemTheShopDoesNotSellIsTakenOff)
{
    // A starting kit written for another shop: a second gun of a name this
    // one does not know.
    data.Write("Data/player.dat", "mgun\nlaser9\nnone\nnone\nnone\nnone\nnone\nsmartbomb\n1\nnone\nnone\n");
    MakeHost(PlaythroughOptions("shop-auto.input"));
    ASSERT_TRUE(RunTo(10));
    const CPGameData& data = *GetGameData();
    EXPECT_EQ(data.committedCarSettings.weapon1, "mgun");
    EXPECT_EQ(data.committedCarSettings.weapon2, "");
    EXPECT_EQ(data.committedCarSettings.superWeapon, "smartbomb");
    EXPECT_EQ(ActiveScreenText("message"), "Taken off, unsold: laser9");

    // Loading the profile fits the kit from the file again, and checks it again.
    ASSERT_TRUE(RunTo(300));
    EXPECT_EQ(data.committedCarSettings.weapon2, "");
    EXPECT_EQ(ActiveScreenText("message"), "Taken off, unsold: laser9");
}

} // namespace
