// The recorded playthrough scripts/play/circuit-maps.input on the real host:
// the circuits' chooser shows the map of the circuit the next Start races,
// or of the open circuit the pointer is on, each picture at its own size,
// centred in the box below the circuits' rows.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/FileReader.h"
#include "core/Singletons.h"
#include "game/GameData.h"
#include "interface/Anchor.h"
#include "interface/Interface.h"
#include "interface/Window.h"
#include "platform/Image.h"
#include "support/SampleHost.h"

namespace {

// The box as the map screens lay it out.
constexpr float kBoxLeft = 240.0f;
constexpr float kBoxTop = 318.0f;
constexpr float kBoxWidth = 544.0f;
constexpr float kBoxHeight = 170.0f;

struct Size {
    float w = 0.0f;
    float h = 0.0f;
};

Size PictureSize(const std::string& level)
{
    CPFileReader file("Data\\Textures\\map_" + level + ".tga", false);
    platform::Image image;
    if (file.Load() != S_OK || !platform::DecodeImage(file.GetData(), file.GetDataSize(), image))
        return {};
    return {static_cast<float>(image.width), static_cast<float>(image.height)};
}

CPInterface* MapScreen(const std::string& level)
{
    for (CPInterface* screen : CPInterface::GetInterfaceList())
        if (screen->GetName() == level + "map")
            return screen;
    return nullptr;
}

bool MapShown(const std::string& level)
{
    const CPInterface* screen = MapScreen(level);
    return screen && screen->IsScreenActive();
}

class CircuitMapsPlay : public SampleHostTest {
  protected:
    void SetUp() override { MakeHost(PlaythroughOptions("circuit-maps.input")); }

    // The circuit's map is the one map shown, at its picture's size (the
    // box holds both pictures whole), centred in the box.
    void ExpectOnlyMap(const std::string& level, const std::string& other)
    {
        ASSERT_TRUE(MapShown(level)) << level;
        EXPECT_FALSE(MapShown(other)) << other;
        const Size picture = PictureSize(level);
        ASSERT_GT(picture.w, 0.0f) << level;
        ASSERT_LE(picture.w, kBoxWidth);
        ASSERT_LE(picture.h, kBoxHeight);
        const CPWindow* map = MapScreen(level)->FindWindow("map");
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(map->IsVisible());
        const auto& corners = map->GetVertices();
        EXPECT_EQ(corners[2].position.x - corners[0].position.x, picture.w) << level;
        EXPECT_EQ(corners[2].position.y - corners[0].position.y, picture.h) << level;
        float left = kBoxLeft - 0.5f;
        float top = kBoxTop - 0.5f;
        ApplyAnchor(left, top, "center");
        EXPECT_EQ(map->GetX(), left + std::floor((kBoxWidth - picture.w) / 2)) << level;
        EXPECT_EQ(map->GetY(), top + std::floor((kBoxHeight - picture.h) / 2)) << level;
    }
};

TEST_F(CircuitMapsPlay, TheChooserShowsTheMapOfTheCircuitChosenOrPointedAt)
{
    // The maps are drawn to one scale: the shorter second circuit's is
    // the smaller picture.
    ASSERT_TRUE(RunTo(45));
    ASSERT_NE(ActiveScreenWith("circuit1"), nullptr) << "no circuits' chooser";
    const Size first = PictureSize("level1");
    const Size second = PictureSize("level2");
    EXPECT_LT(second.w, first.w);
    EXPECT_LT(second.h, first.h);
    ExpectOnlyMap("level1", "level2");

    // The held second circuit shows no map of its own.
    ASSERT_TRUE(RunTo(80));
    ExpectOnlyMap("level1", "level2");

    // Back on the menu the map goes with the chooser.
    ASSERT_TRUE(RunTo(120));
    EXPECT_FALSE(MapShown("level1"));

    // After a first race the second circuit is open: the pointer on it
    // shows its map, off the rows the chosen first's again.
    ASSERT_TRUE(RunTo(6140));
    ASSERT_GE(GetGameData()->currentMission, 2) << "the first race did not move the game on";
    ASSERT_TRUE(RunTo(6215));
    ExpectOnlyMap("level2", "level1");
    ASSERT_TRUE(RunTo(6235));
    ExpectOnlyMap("level1", "level2");
    ASSERT_TRUE(RunTo(6248));
    ExpectOnlyMap("level2", "level1");

    // Chosen, the second circuit's map is the one the chooser opens on.
    ASSERT_TRUE(RunTo(6290));
    EXPECT_EQ(ActiveScreenText("message"), "Next race: level2");
    EXPECT_FALSE(MapShown("level2"));
    ASSERT_TRUE(RunTo(6340));
    ASSERT_NE(ActiveScreenWith("circuit1"), nullptr) << "no circuits' chooser";
    ExpectOnlyMap("level2", "level1");
    ASSERT_TRUE(RunTo(6400));
    EXPECT_EQ(ActiveScreenWith("circuit1"), nullptr);
    EXPECT_FALSE(MapShown("level2"));
}

} // namespace
