// The recorded playthrough scripts/play/race-hud.input on the real host:
// in the race the radar under the lap clock shows the rivals round the
// player's car as they race, each dot where the game's radar puts that
// rival, only those near enough, and its "N" turns with the view; bars
// over the nearest rivals hang over their cars and shrink with the hits
// the roof gun gives them; "Nitro on" shows while the nitro burns.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "core/Singletons.h"
#include "game/Camera.h"
#include "game/Level.h"
#include "core/GameObject.h"
#include "interface/Interface.h"
#include "interface/TextItem.h"
#include "interface/Window.h"
#include "script/ScriptHost.h"
#include "support/SampleHost.h"

namespace {

constexpr int kRivals = 5;

CPInterface* Radar()
{
    for (CPInterface* screen : CPInterface::GetInterfaceList())
        if (screen->FindWindow("radar_panel"))
            return screen;
    return nullptr;
}

struct Dot {
    bool shown = false;
    float x = 0.0f, y = 0.0f;
};

// The dot of rival k (1 to 5), red or blue, whichever shows.
Dot RivalDot(CPInterface& radar, int k)
{
    Dot dot;
    for (const char* kind : {"foe", "ally"}) {
        const CPWindow* window = radar.FindWindow(kind + std::to_string(k));
        if (window && window->IsVisible()) {
            dot.shown = true;
            dot.x = window->GetX();
            dot.y = window->GetY();
        }
    }
    return dot;
}

class RaceHudPlay : public SampleHostTest {
  protected:
    void SetUp() override { MakeHost(PlaythroughOptions("race-hud.input", false)); }

    // The game's radar points of the rivals: x, y of each in turn.
    std::vector<std::pair<float, float>> GamePoints()
    {
        lua_State* L = host->GetScriptHost().GetState();
        EXPECT_EQ(luaL_dostring(L, "local n, t = GetAIPositions(); return t"), 0) << lua_tostring(L, -1);
        std::vector<std::pair<float, float>> points;
        for (int k = 1; lua_istable(L, -1); k += 3) {
            lua_rawgeti(L, -1, k);
            lua_rawgeti(L, -2, k + 1);
            const bool there = lua_isnumber(L, -2) != 0;
            if (there)
                points.emplace_back(static_cast<float>(lua_tonumber(L, -2)),
                                    static_cast<float>(lua_tonumber(L, -1)));
            lua_pop(L, 2);
            if (!there)
                break;
        }
        lua_settop(L, 0);
        return points;
    }
};

TEST_F(RaceHudPlay, TheRivalsDotsFollowTheRace)
{
    ASSERT_TRUE(RunTo(600));
    CPInterface* radar = Radar();
    ASSERT_NE(radar, nullptr) << "no radar in the race";
    const CPWindow* player = radar->FindWindow("player_dot");
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsVisible());
    // Its middle, and the game's radar middle 100 pixels from the top.
    const float middleX = player->GetX() + 3.0f, middleY = player->GetY() + 3.0f;
    const float drop = middleY - 100.0f;

    // How far it reaches: a fifth of the level's longer side, near enough.
    const CPLevel* level = GetCurrentLevel();
    ASSERT_NE(level, nullptr);
    const float reach = std::max(level->levelWidth, level->levelDepth) * 96.0f / 500.0f;
    EXPECT_EQ(radar->FindText("range")->text,
              "Radar " + std::to_string(static_cast<int>(std::floor(reach + 0.5f))) + " m");

    // Each rival near enough shows where the game puts it, moved down to the
    // panel, to the frame the dots were last placed; one far off shows no dot.
    std::vector<Dot> before;
    int shown = 0;
    const auto points = GamePoints();
    ASSERT_EQ(points.size(), static_cast<std::size_t>(kRivals));
    for (int k = 1; k <= kRivals; ++k) {
        const Dot dot = RivalDot(*radar, k);
        before.push_back(dot);
        const auto [x, y] = points[static_cast<std::size_t>(k - 1)];
        const bool near = std::fabs(x - middleX) <= 93.0f && std::fabs(y + drop - middleY) <= 93.0f;
        if (!dot.shown) {
            EXPECT_FALSE(near && std::fabs(x - middleX) < 80.0f && std::fabs(y + drop - middleY) < 80.0f)
                << "rival " << k << " is well inside the radar but shows no dot";
            continue;
        }
        ++shown;
        // The dots were placed at most a tenth of a second ago.
        EXPECT_NEAR(dot.x + 3.0f, x, 12.0f) << "rival " << k;
        EXPECT_NEAR(dot.y + 3.0f, y + drop, 12.0f) << "rival " << k;
    }
    EXPECT_GT(shown, 0) << "ten seconds in, no rival is near the car";

    // The race goes on: the dots move, and the view's turn turns north.
    const CPTextItem* north = radar->FindText("north");
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(north->text, "N");
    const float northX = north->x, northY = north->y;
    ASSERT_TRUE(RunTo(2400));
    int moved = 0;
    for (int k = 1; k <= kRivals; ++k) {
        const Dot dot = RivalDot(*radar, k);
        const Dot& was = before[static_cast<std::size_t>(k - 1)];
        if (dot.shown != was.shown || std::hypot(dot.x - was.x, dot.y - was.y) > 2.0f)
            ++moved;
    }
    EXPECT_GT(moved, 0);
    EXPECT_GT(std::hypot(north->x - northX, north->y - northY), 5.0f)
        << "north stood still through thirty seconds of bends";
    // North lies on the rim where the camera's angle puts it.
    auto* camera = GetCurrentLevel()->GetCamera().As<CPCamera>();
    ASSERT_NE(camera, nullptr);
    const float turn = camera->yaw - 1.5707964f;
    EXPECT_NEAR(north->x + 4.0f, middleX + 84.0f * std::sin(turn), 20.0f);
    EXPECT_NEAR(north->y + 7.0f, middleY - 84.0f * std::cos(turn), 20.0f);
}

float Width(const CPWindow& window) { return window.GetVertices()[1].position.x; }

CPInterface* Bars()
{
    for (CPInterface* screen : CPInterface::GetInterfaceList())
        if (screen->FindWindow("bar1_frame"))
            return screen;
    return nullptr;
}

// Where the game puts the health bar of each opponent's car: x, y, length.
std::vector<std::vector<float>> GameBars(GameHost& host)
{
    lua_State* L = host.GetScriptHost().GetState();
    std::vector<std::vector<float>> bars;
    for (CPGameObject* car : GetCurrentLevel()->GetOpponents()) {
        lua_getglobal(L, "GetHelthBarCoord");
        lua_pushlightuserdata(L, car);
        EXPECT_EQ(lua_pcall(L, 1, 3, 0), 0);
        bars.push_back({static_cast<float>(lua_tonumber(L, -3)), static_cast<float>(lua_tonumber(L, -2)),
                        static_cast<float>(lua_tonumber(L, -1))});
        lua_pop(L, 3);
    }
    return bars;
}

TEST_F(RaceHudPlay, BarsHangOverTheNearestRivalsAndShrinkWithTheirHealth)
{
    ASSERT_TRUE(RunTo(300));
    CPInterface* bars = Bars();
    ASSERT_NE(bars, nullptr) << "no rivals' bars in the race";
    int seen = 0, worn = 0;
    for (int frame = 310; frame <= 1200; frame += 10) {
        ASSERT_TRUE(RunTo(frame));
        const auto game = GameBars(*host);
        for (int k = 1; k <= 3; ++k) {
            const std::string n = std::to_string(k);
            const CPWindow* frameWindow = bars->FindWindow("bar" + n + "_frame");
            const CPWindow* fill = bars->FindWindow("bar" + n);
            ASSERT_NE(frameWindow, nullptr);
            ASSERT_NE(fill, nullptr);
            EXPECT_EQ(frameWindow->IsVisible(), fill->IsVisible());
            if (!fill->IsVisible())
                continue;
            ++seen;
            // Over a car: ten pixels above the top of some rival's box, as
            // the frame's view saw it before the camera moved on.
            bool over = false;
            for (const auto& bar : game)
                over = over || (bar[2] > 0.0f && std::fabs(fill->GetX() - bar[0]) < 8.0f &&
                                std::fabs(fill->GetY() - (bar[1] - 10.0f)) < 8.0f);
            EXPECT_TRUE(over) << "bar " << k << " at " << fill->GetX() << "," << fill->GetY()
                              << " hangs over no car, frame " << frame;
            // The speed beside it, in km/h.
            const std::string speed = bars->FindText("speed" + n)->text;
            EXPECT_FALSE(speed.empty());
            EXPECT_EQ(speed.find_first_not_of("0123456789"), std::string::npos) << speed;
            if (Width(*fill) + 0.5f < Width(*frameWindow) - 2.0f)
                ++worn;
        }
    }
    EXPECT_GT(seen, 20) << "the nearest rivals seldom had a bar";
    EXPECT_GT(worn, 0) << "ten seconds of the roof gun wore no rival down";
}

TEST_F(RaceHudPlay, NitroOnShowsWhileTheNitroBurns)
{
    ASSERT_TRUE(RunTo(1490));
    EXPECT_EQ(ActiveScreenText("nitro_label"), "");
    ASSERT_TRUE(RunTo(1530));
    EXPECT_EQ(ActiveScreenText("nitro_label"), "Nitro on");
    ASSERT_TRUE(RunTo(1600));
    EXPECT_EQ(ActiveScreenText("nitro_label"), "");
}

} // namespace
