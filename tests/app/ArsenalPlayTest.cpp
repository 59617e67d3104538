// The sample game's weapons through the real host. The recorded
// playthrough scripts/play/arsenal.input chooses the hard game, buys the
// flame thrower and the lightning in the shop and fires each in the first
// race: the flames fly, the strikes hit a rival, and every car shows the
// one gun in hand. Each of the other guns of the shop, fitted
// as the shop fits it, fires its own shot with its sound and hits the
// rivals ahead on the grid; the heavy gun's barrels spin as it fires.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "Sound/NSound.h"
#include "app/GameHost.h"
#include "app/InputScript.h"
#include "core/Singletons.h"
#include "game/GameData.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/Shot.h"
#include "game/ShotManager.h"
#include "platform/HeadlessInputDevice.h"
#include "script/ScriptHost.h"
#include "support/SampleCopy.h"
#include "support/SampleHost.h"
#include "support/SourcePaths.h"

namespace {

constexpr int kFireKey = 29; // left Ctrl
constexpr float kStartX = 320, kStartY = 180;

const char* const kGuns[] = {"mgun",   "rlauncher", "lgun2x", "hmgun",       "ssrlauncher",
                             "plasma", "shotgun",   "gauss",  "firethrower", "lightning"};

CPPlayer* PlayersCar()
{
    CPLevel* level = GetCurrentLevel();
    return level ? dynamic_cast<CPPlayer*>(level->GetPlayer()) : nullptr;
}

// The guns a car shows.
int GunsShown(const CPGameObject& car)
{
    int shown = 0;
    for (const char* gun : kGuns) {
        const auto* object = car.FindObjectInTree(gun).As<CPGameObject>();
        shown += object && object->IsVisible() ? 1 : 0;
    }
    return shown;
}

// The rivals hit, by the health they lost. Watched only in the race's
// first seconds, while the opponents' guns still hold their fire, so
// every hit is the player's.
class HitWatch {
  public:
    void Watch(std::map<const CPPlayer*, float>& lost)
    {
        CPLevel* level = GetCurrentLevel();
        const CPGameObject* player = level ? level->GetPlayer() : nullptr;
        if (!player)
            return;
        for (CPGameObject* object : level->GetOpponents()) {
            auto* rival = dynamic_cast<CPPlayer*>(object);
            if (!rival)
                continue;
            const float health = rival->combatValues[0];
            auto known = m_health.find(rival);
            if (known != m_health.end() && health < known->second)
                lost[rival] += known->second - health;
            m_health[rival] = health;
        }
    }

  private:
    std::map<const CPPlayer*, float> m_health;
};

// The kinds of the shots in flight, and whether each kind was heard.
void WatchShots(std::set<std::string>& kinds, std::set<std::string>& heard)
{
    CPShotManager* shots = GetWeaponManager();
    if (!shots)
        return;
    for (const CPShot* shot : shots->GetActiveShots()) {
        kinds.insert(shot->GetKindName());
        const auto* sound = shot->GetSound().As<CNSound>();
        if (sound && sound->IsPlaying())
            heard.insert(shot->GetKindName());
    }
}

struct Record {
    std::set<std::string> kinds, heard;
    int framesWithMoreGuns = 0; // a car showing a gun besides the one in hand
    int carsWatched = 0;
    std::vector<std::string> inHand;
    std::string out;
};

class ArsenalPlay : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        record = new Record;
        SampleCopy sample;
        GameHost::Options options;
        options.frames = 1;
        options.dataRoot = sample.GetPath();
        options.autopilot = true;
        options.wholeGame = true;
        InputScript input;
        std::string error;
        ASSERT_TRUE(input.Load(std::string(RS_SOURCE_DIR) + "/scripts/play/arsenal.input", error)) << error;
        testing::internal::CaptureStdout();
        GameHost host(options);
        for (int frame = 0; frame < 3000; ++frame) {
            input.Play(frame, *host.GetHeadlessInput());
            ASSERT_GT(host.Run(), 0) << "the game ended at frame " << frame;
            CPPlayer* car = PlayersCar();
            if (!car)
                continue;
            WatchShots(record->kinds, record->heard);
            if (record->inHand.empty() || record->inHand.back() != car->weapons.weaponName)
                record->inHand.push_back(car->weapons.weaponName);
            std::vector<CPGameObject*> cars = GetCurrentLevel()->GetOpponents();
            cars.push_back(car);
            for (const CPGameObject* each : cars) {
                ++record->carsWatched;
                record->framesWithMoreGuns += GunsShown(*each) > 1 ? 1 : 0;
            }
        }
        record->out = testing::internal::GetCapturedStdout();
    }
    static void TearDownTestSuite()
    {
        delete record;
        record = nullptr;
    }

    static Record* record;
};

Record* ArsenalPlay::record = nullptr;

} // namespace

// The hard game's shop offers every weapon; the two bought take the car's
// free slots, and Tab steps through them in the race.
TEST_F(ArsenalPlay, TheShopFitsTheWeaponsBoughtAndTabStepsThroughThem)
{
    EXPECT_NE(record->out.find("script: bought firethrower for 650"), std::string::npos) << record->out;
    EXPECT_NE(record->out.find("script: bought lightning for 750"), std::string::npos) << record->out;
    EXPECT_EQ(record->inHand, (std::vector<std::string>{"mgun", "firethrower", "lightning", "mgun"}));
    ASSERT_GT(record->carsWatched, 0);
    EXPECT_EQ(record->framesWithMoreGuns, 0) << "a car showed a gun not in hand";
}

// The flame thrower throws its flames, heard as they go.
TEST_F(ArsenalPlay, TheFlameThrowerThrowsItsFlamesHeard)
{
    EXPECT_TRUE(record->kinds.count("flame"));
    EXPECT_TRUE(record->heard.count("flame"));
}

// Each strike leaves the car's nose toward the rival in the sights and
// wears it down when it hits.
TEST_F(ArsenalPlay, TheLightningStrikesTheRivalInTheSights)
{
    EXPECT_NE(record->out.find("script: lightning thrown, 19 left"), std::string::npos) << record->out;
    EXPECT_NE(record->out.find("script: lightning struck rival"), std::string::npos) << record->out;
}

namespace {

// One gun fitted in the first slot, as the shop fits it, fired at the cars
// ahead on the grid as the race starts.
class GunFired : public SampleHostTest {
  protected:
    void Fire(const std::string& gun)
    {
        MakeHost(FrameOptions());
        testing::internal::CaptureStdout();
        ASSERT_TRUE(Frames(5));
        lua_State* L = host->GetScriptHost().GetState();
        const std::string fitting = "local game = RequireScript('game.lua')\n"
                                    "game.ensureProfile()\n"
                                    "local car = { GetCarInfo() }\n"
                                    "car[1] = '" +
                                    gun +
                                    "'\n"
                                    "SetCarInfo(unpack(car))\n"
                                    "CommitCarSettings()";
        ASSERT_EQ(luaL_dostring(L, fitting.c_str()), 0) << lua_tostring(L, -1);
        SlowClick(kStartX, kStartY);
        ASSERT_TRUE(Frames(120));
        CPPlayer* car = PlayersCar();
        ASSERT_NE(car, nullptr);
        ASSERT_EQ(car->weapons.weaponName, gun);
        host->GetHeadlessInput()->SetKey(kFireKey, true);
        HitWatch hits;
        for (int frame = 0; frame < 240; ++frame) {
            ASSERT_TRUE(Frames(1));
            hits.Watch(lost);
            WatchShots(kinds, heard);
            barrel = car->weapons.barrelAngle;
        }
        host->GetHeadlessInput()->SetKey(kFireKey, false);
        testing::internal::GetCapturedStdout();
    }

    std::map<const CPPlayer*, float> lost;
    std::set<std::string> kinds, heard;
    float barrel = 0.0f;
};

} // namespace

TEST_F(GunFired, EachGunFiresItsOwnShotHeardAndHitsTheCarsAhead)
{
    const struct {
        const char* gun;
        const char* shot;
    } guns[] = {
        {"lgun2x", "trasser11"}, {"hmgun", "trasser12"},   {"ssrlauncher", "srocket1"},
        {"plasma", "plazma"},    {"shotgun", "trasser13"}, {"gauss", "gauss1"},
    };
    for (const auto& g : guns) {
        SCOPED_TRACE(g.gun);
        lost.clear();
        kinds.clear();
        heard.clear();
        barrel = 0.0f;
        Fire(g.gun);
        EXPECT_TRUE(kinds.count(g.shot)) << "no " << g.shot << " flew";
        EXPECT_TRUE(heard.count(g.shot)) << g.shot << " was not heard";
        EXPECT_FALSE(lost.empty()) << "no rival was hit";
        if (std::string(g.gun) == "hmgun") {
            EXPECT_GT(barrel, 10.0f) << "the barrels did not spin";
        }
        host.reset();
    }
}
