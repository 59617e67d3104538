// The recorded playthrough scripts/play/reverse.input on the real host:
// the main menu's "Other way" races the first circuit the other way round. The
// field is held and turned round on its grid while a countdown runs, sets
// off together at its "Go!" and drives the laps the other way; the jump
// pads on the reversed road throw the cars into the air, a turret by the
// road fires rockets at the player's car, and the rivals wrecked are
// knocked out of the race.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "core/GameObject.h"
#include "core/Singletons.h"
#include "game/GameData.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/RaceFrame.h"
#include "game/Shot.h"
#include "game/ShotManager.h"
#include "game/Spline.h"
#include "platform/VectorMath.h"
#include "app/RaceWatch.h"
#include "script/ScriptHost.h"
#include "support/RaceCars.h"
#include "support/SampleHost.h"

namespace {

// The recording clicks Reverse at frame 30; the race starts with the next
// frames and its countdown holds the cars three seconds.
constexpr int kCountdownFrames = 180;
constexpr int kRaceShown = 40;
constexpr int kGo = kRaceShown + kCountdownFrames;
// The lines the jump pads lie on; the turret's, how far to the left of the
// driving line it stands, and the height of its head.
const int kPadLines[] = {70, 210};
constexpr int kTurretLine = 140;
constexpr float kTurretAcross = 11.0f;
constexpr float kMuzzleHeight = 2.4f;

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class ReverseRace : public SampleHostTest {
  protected:
    void SetUp() override { MakeHost(PlaythroughOptions("reverse.input")); }

    // The point of the driving line the scripts give for the line: where
    // a pad lies.
    Vector3 LinePoint(int line)
    {
        lua_State* L = host->GetScriptHost().GetState();
        lua_getglobal(L, "GetSplineLinePoint");
        lua_pushnumber(L, line);
        lua_call(L, 1, 3);
        const Vector3 at{static_cast<float>(lua_tonumber(L, -3)), static_cast<float>(lua_tonumber(L, -2)),
                         static_cast<float>(lua_tonumber(L, -1))};
        lua_pop(L, 3);
        return at;
    }

    // The turret's foot: beside its line, to the left of the way the line
    // runs.
    Vector3 TurretAt()
    {
        const Vector3 at = LinePoint(kTurretLine);
        const Vector3 on = LinePoint(kTurretLine - 1);
        const float length = Flat(on, at);
        return {at.x - (on.y - at.y) / length * kTurretAcross, at.y + (on.x - at.x) / length * kTurretAcross,
                at.z};
    }

    // A shot of the kind in flight that left from the point.
    static const CPShot* ShotFrom(const std::string& kind, const Vector3& from)
    {
        for (const CPShot* shot : GetWeaponManager()->GetActiveShots())
            if (shot->GetKindName() == kind && Flat(shot->GetStartPosition(), from) < 0.5f &&
                std::fabs(shot->GetStartPosition().z - from.z) < 0.5f)
                return shot;
        return nullptr;
    }

    // Drives on until the player's car comes over the pad of the line, then
    // expects it off the road, over a metre above the pad, within a second.
    void ExpectThrownOverPad(int line)
    {
        CPGameObject* car = GetCurrentLevel()->GetPlayer();
        const Vector3 pad = LinePoint(line);
        int frames = 0;
        while (Flat(car->GetPosition(), pad) > 6.0f && frames < 60 * 90) {
            ASSERT_TRUE(RunTo(played + 1));
            ++frames;
        }
        ASSERT_LT(frames, 60 * 90) << "the player's car never came to the pad of line " << line;
        float highest = 0.0f;
        for (int i = 0; i < 60; ++i) {
            ASSERT_TRUE(RunTo(played + 1));
            highest = std::max(highest, car->GetPosition().z - pad.z);
        }
        EXPECT_GT(highest, 1.0f) << "line " << line;
    }
};

TEST_F(ReverseRace, TheFieldIsTurnedAndHeldThenRacesTheOtherWayOverTheJumpPads)
{
    ASSERT_TRUE(RunTo(25));
    EXPECT_EQ(ActiveScreenText("reverse_text") + " " + ActiveScreenText("reverse_text2"), "Other way");

    // Held: every car stands turned round on the grid, facing the way
    // the reversed track runs, while the countdown says its seconds.
    ASSERT_TRUE(RunTo(kRaceShown + 20));
    CPLevel* level = GetCurrentLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->race.reversed);
    ASSERT_GE(level->trackPoints.size(), 2u);
    const CPLine& first = *level->trackPoints.front();
    ASSERT_NE(first.previous, nullptr);
    const Vector3 usualWay = first.previous->centre - first.centre;
    const std::vector<CPPlayer*> field = RaceCars(*level);
    ASSERT_EQ(field.size(), 8u);
    std::vector<Vector3> grid;
    for (CPPlayer* car : field) {
        EXPECT_TRUE(car->IsLocked()) << car->modelName;
        const Vector3 facing = race::Forward(*car);
        EXPECT_LT(facing.x * usualWay.x + facing.y * usualWay.y, 0.0f) << car->modelName;
        grid.push_back(car->GetPosition());
    }
    EXPECT_EQ(ActiveScreenText("message"), "3");
    // The gates come last to first.
    ASSERT_EQ(level->checkpoints.size(), 4u);
    EXPECT_EQ(level->race.currentCheckpoint, 3u);
    ASSERT_TRUE(RunTo(kRaceShown + 80));
    EXPECT_EQ(ActiveScreenText("message"), "2");
    ASSERT_TRUE(RunTo(kGo - 10));
    EXPECT_EQ(ActiveScreenText("message"), "1");
    for (std::size_t i = 0; i < field.size(); ++i)
        EXPECT_LT(Flat(field[i]->GetPosition(), grid[i]), 0.5f) << field[i]->modelName;
    // The race's time has not begun.
    EXPECT_EQ(GetGameData()->levelTimer, 0.0f);

    // "Go!": let go together, the race's time running, and off the other
    // way round from the usual.
    ASSERT_TRUE(RunTo(kGo + 20));
    EXPECT_EQ(ActiveScreenText("message"), "Go!");
    EXPECT_GT(GetGameData()->levelTimer, 0.0f);
    EXPECT_LT(GetGameData()->levelTimer, 1.0f);
    for (CPPlayer* car : field)
        EXPECT_FALSE(car->IsLocked()) << car->modelName;
    ASSERT_TRUE(RunTo(kGo + 600));
    const Vector3 gone = field[0]->GetPosition() - grid[0];
    EXPECT_GT(std::hypot(gone.x, gone.y), 100.0f);
    EXPECT_LT(gone.x * usualWay.x + gone.y * usualWay.y, 0.0f);

    // The two rivals the player's gun wrecked early on were not put back:
    // they are out, unseen, unarmed and let go by the scripts, while the
    // rest race on armed.
    std::size_t out = 0;
    for (std::size_t i = 1; i < field.size(); ++i) {
        const bool armed = field[i]->weapons.weaponObject.Get() != nullptr;
        EXPECT_EQ(armed, field[i]->IsVisible()) << field[i]->modelName;
        EXPECT_EQ(field[i]->IsActive(), field[i]->IsVisible()) << field[i]->modelName;
        out += field[i]->IsVisible() ? 0 : 1;
    }
    EXPECT_EQ(out, 2u);

    // Over the first pad the player's car leaves the road; the turret by
    // the road further on fires at it, a rocket aimed its way with a flash
    // at the turret's head; then the second pad.
    ExpectThrownOverPad(kPadLines[0]);
    // By now the last gate is passed, and the one before it is shown next.
    EXPECT_EQ(level->race.lastCheckpoint, 3);
    EXPECT_EQ(level->shownCheckpoint.Get(), level->checkpoints[2].object.Get());
    const Vector3 muzzle = TurretAt() + Vector3{0.0f, 0.0f, kMuzzleHeight};
    const CPShot* rocket = nullptr;
    for (int frames = 0; !rocket && frames < 60 * 90; ++frames) {
        ASSERT_TRUE(RunTo(played + 1));
        rocket = ShotFrom("srocket2", muzzle);
    }
    ASSERT_NE(rocket, nullptr) << "the turret never fired";
    EXPECT_NE(ShotFrom("sparks", muzzle), nullptr) << "no flash at the turret's head";
    const Vector3 car = field[0]->GetPosition();
    EXPECT_LT(Flat(car, muzzle), 90.0f);
    const Vector3 aim = car - muzzle;
    const Vector3 flight = rocket->GetDirection();
    EXPECT_GT((aim.x * flight.x + aim.y * flight.y) / std::hypot(aim.x, aim.y) /
                  std::hypot(flight.x, flight.y),
              0.9f);
    ExpectThrownOverPad(kPadLines[1]);

    // Three laps the other way round, and the results; the cars knocked
    // out drove none.
    ASSERT_TRUE(RunTo(27000));
    EXPECT_NE(ActiveScreenWith("continue"), nullptr);
    std::size_t finished = 0, none = 0;
    for (const RaceWatch::Car& car : host->GetRaceWatch().GetCars()) {
        finished += car.laps.size() == 3 ? 1 : 0;
        none += car.laps.empty() ? 1 : 0;
    }
    EXPECT_EQ(finished, 6u) << host->GetRaceWatch().FormatTable();
    EXPECT_EQ(none, 2u) << host->GetRaceWatch().FormatTable();
}

} // namespace
