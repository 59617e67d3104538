// The track's pick-ups, barriers and the gloom as the sample game lays them
// on its first circuit, played through scripts/play/bonuses.input while the
// computer drives: what each pick-up does to the car that takes it (its
// speed, its abilities), the mission's checkpoints laying pick-ups of their
// own, the gloom's tint and its double damage, the barriers acting on the
// cars of one side only, and the ability key calling the player's side's
// power at the mana's cost.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Render/PRender.h"
#include "app/GameHost.h"
#include "app/InputScript.h"
#include "core/Singletons.h"
#include "game/GameData.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/RaceFrame.h"
#include "interface/Interface.h"
#include "platform/HeadlessInputDevice.h"
#include "platform/VectorMath.h"
#include "support/SampleCopy.h"
#include "support/SourcePaths.h"

namespace {

// Frames of the playthrough watched: the first lap and a third.
constexpr int kFrames = 9000;
// The sides, as the cars carry them.
constexpr int kSollary = CPPlayer::kLightSide;
constexpr int kCorvane = CPPlayer::kDarkSide;

// What the playthrough showed, frame by frame, in the numbers the tests
// look at.
struct Record {
    struct Change {
        int frame;
        float before; // the speed as the pick-up was taken
        float after;  // the highest (speed-up) or lowest (slow-down) speed soon after
    };
    std::vector<Change> speedUps, slowDowns;
    // The player's abilities and mana after each change of either.
    struct Stock {
        int frame;
        int abilities;
        int mana;
    };
    std::vector<Stock> stock;
    // The frames the player's car was in the gloom, and the tint then.
    int gloomStart = -1, gloomEnd = -1;
    float gloomTint = 0.0f, tintAfter = -1.0f;
    // Health lost by an opponent in one hit, in the gloom and out of it.
    std::vector<float> hitsInGloom, hitsOutside;
    // Sides of the cars a barrier acted on: stunned by the light, pushed by
    // the sphere.
    std::set<int> stunnedSides, repelledSides;
    bool playerStunned = false;
    // Pick-ups that came into the race's list after its start, and how
    // many of them left it untaken.
    int laidByCheckpoints = 0, erasedUntaken = 0;
};

class SampleBonuses : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        record = new Record;
        SampleCopy sample;
        GameHost::Options options;
        options.frames = 1;
        options.dataRoot = sample.GetPath();
        options.autopilot = true;
        InputScript input;
        std::string error;
        ASSERT_TRUE(input.Load(std::string(RS_SOURCE_DIR) + "/scripts/play/bonuses.input", error)) << error;
        GameHost host(options);
        Watcher watcher;
        for (int frame = 0; frame < kFrames; ++frame) {
            // The input as a run of the whole file plays it.
            input.Play(frame, *host.GetHeadlessInput());
            ASSERT_GT(host.Run(), 0) << "the race ended at frame " << frame;
            watcher.Watch(frame, *record);
        }
        watcher.Finish(*record);
    }
    static void TearDownTestSuite()
    {
        delete record;
        record = nullptr;
    }

    // Reads the race every frame and notes what the tests look at.
    class Watcher {
      public:
        void Watch(int frame, Record& out)
        {
            CPLevel* level = GetCurrentLevel();
            CPGameData* data = GetGameData();
            auto* player = level ? dynamic_cast<CPPlayer*>(level->GetPlayer()) : nullptr;
            if (!player || !data)
                return;
            WatchSpeed(frame, *player, out);
            WatchStock(frame, *player, *data, out);
            WatchGloom(frame, *player, out);
            // The light's stun waits for its release; the rules' lock of a
            // wrecked car is none.
            out.playerStunned = out.playerStunned || (player->IsLocked() && player->IsReleasePending());
            for (CPGameObject* object : level->GetOpponents())
                if (auto* rival = dynamic_cast<CPPlayer*>(object))
                    WatchRival(*rival, player->bonuses.inGloom, out);
            WatchList(*data, out);
        }

        void Finish(Record& out)
        {
            if (out.gloomStart >= 0 && out.gloomEnd < 0)
                out.gloomEnd = kFrames;
        }

      private:
        void WatchSpeed(int frame, CPPlayer& player, Record& out)
        {
            const float speed = race::BodySpeed(player);
            if (player.IsHalted() && !m_halted)
                out.speedUps.push_back({frame, m_speed, speed});
            if (player.bonuses.slowed && !m_slowed)
                out.slowDowns.push_back({frame, m_speed, speed});
            // The speed-up throws the car on at once; the slow-down's
            // speed is lost over the next second.
            if (!out.speedUps.empty() && frame - out.speedUps.back().frame < 10)
                out.speedUps.back().after = std::max(out.speedUps.back().after, speed);
            if (!out.slowDowns.empty() && frame - out.slowDowns.back().frame < 60)
                out.slowDowns.back().after = std::min(out.slowDowns.back().after, speed);
            m_halted = player.IsHalted();
            m_slowed = player.bonuses.slowed;
            m_speed = speed;
        }

        void WatchStock(int frame, const CPPlayer& player, const CPGameData& data, Record& out)
        {
            if (!out.stock.empty() && out.stock.back().abilities == player.abilities &&
                out.stock.back().mana == data.mana)
                return;
            out.stock.push_back({frame, player.abilities, data.mana});
        }

        void WatchGloom(int frame, const CPPlayer& player, Record& out)
        {
            const float tint = GetRender()->GetGameValues().GetTintStrength();
            if (player.bonuses.inGloom && out.gloomStart < 0) {
                out.gloomStart = frame;
                out.gloomTint = tint;
            }
            if (!player.bonuses.inGloom && out.gloomStart >= 0 && out.gloomEnd < 0) {
                out.gloomEnd = frame;
                out.tintAfter = tint;
            }
        }

        void WatchRival(CPPlayer& rival, bool playerInGloom, Record& out)
        {
            const float health = rival.combatValues[0];
            auto known = m_health.find(&rival);
            // A wreck or a mend changes the health by more than a hit.
            if (known != m_health.end() && health < known->second && known->second - health < 50.0f)
                (playerInGloom ? out.hitsInGloom : out.hitsOutside).push_back(known->second - health);
            m_health[&rival] = health;
            if (rival.IsLocked() && !rival.IsHalted() && rival.combatValues[0] > 0.0f)
                out.stunnedSides.insert(rival.side);
            if (rival.bonuses.repelCount > 0)
                out.repelledSides.insert(rival.side);
        }

        void WatchList(const CPGameData& data, Record& out)
        {
            std::set<const CPObject*> now;
            for (const CPBonusEntry& entry : data.bonuses)
                now.insert(entry.Get());
            if (m_first) {
                m_start = now;
                m_first = false;
            }
            for (const CPObject* item : now)
                if (!m_start.count(item) && m_laid.insert(item).second)
                    ++out.laidByCheckpoints;
            // One of them gone while no car stood near was taken away.
            for (const CPObject* item : m_listed)
                if (m_laid.count(item) && !now.count(item) && !Near(item))
                    ++out.erasedUntaken;
            m_listed = now;
        }

        static bool Near(const CPObject* item)
        {
            const auto* object = dynamic_cast<const CPGameObject*>(item);
            CPLevel* level = GetCurrentLevel();
            if (!object || !level)
                return false;
            std::vector<CPGameObject*> cars = level->GetOpponents();
            cars.push_back(level->GetPlayer());
            for (const CPGameObject* car : cars) {
                const Vector3 d = car->GetPosition() - object->GetPosition();
                if (d.x * d.x + d.y * d.y < 100.0f)
                    return true;
            }
            return false;
        }

        bool m_halted = false, m_slowed = false;
        float m_speed = 0.0f;
        std::map<const CPPlayer*, float> m_health;
        bool m_first = true;
        std::set<const CPObject*> m_start, m_laid, m_listed;
    };

    static Record* record;
};

Record* SampleBonuses::record = nullptr;

} // namespace

// The speed-up takes the drive away for two seconds and throws the car on;
// the slow-down locks its rear wheels and takes its speed.
TEST_F(SampleBonuses, SpeedUpThrowsTheCarOnAndSlowDownTakesItsSpeed)
{
    ASSERT_FALSE(record->speedUps.empty()) << "the player's car took no speed-up";
    ASSERT_FALSE(record->slowDowns.empty()) << "the player's car took no slow-down";
    for (const Record::Change& c : record->speedUps)
        EXPECT_GE(c.after, c.before + 8.0f) << "speed-up at frame " << c.frame;
    for (const Record::Change& c : record->slowDowns)
        EXPECT_LE(c.after, c.before - 4.0f) << "slow-down at frame " << c.frame;
}

// The race starts with two abilities of three and full mana; the ability key
// spends one ability and 25 mana, the pick-ups add and take abilities and
// each pick-up taken brings 5 mana back, up to 100.
TEST_F(SampleBonuses, AbilitiesComeAndGoWithThePickUpsAndTheKeySpendsThemWithMana)
{
    const auto& stock = record->stock;
    ASSERT_GE(stock.size(), 4u);
    EXPECT_EQ(stock.front().abilities, 2);
    EXPECT_EQ(stock.front().mana, 100);
    int keyUses = 0, plus = 0, minus = 0;
    for (std::size_t i = 1; i < stock.size(); ++i) {
        const Record::Stock& was = stock[i - 1];
        const Record::Stock& is = stock[i];
        SCOPED_TRACE(is.frame);
        EXPECT_GE(is.abilities, 0);
        EXPECT_LE(is.abilities, 3);
        EXPECT_LE(is.mana, 100);
        if (is.mana == was.mana - 25) {
            EXPECT_EQ(is.abilities, was.abilities - 1) << "the key spends an ability with the mana";
            ++keyUses;
        } else if (is.abilities == was.abilities + 1) {
            ++plus;
        } else if (is.abilities == was.abilities - 1) {
            ++minus;
        }
    }
    EXPECT_EQ(keyUses, 2) << "the key was pressed twice with an ability and Corvane's cars near";
    EXPECT_GE(plus, 1);
    EXPECT_GE(minus, 1);
}

// The portal puts the player's car in the gloom for 15 seconds with the
// screen tinted, and every hit of that time counts twice.
TEST_F(SampleBonuses, TheGloomTintsTheScreenForFifteenSecondsAndDoublesTheHits)
{
    ASSERT_GE(record->gloomStart, 0) << "the player's car never went through the portal";
    EXPECT_NEAR(record->gloomEnd - record->gloomStart, 15 * 60, 2);
    EXPECT_FLOAT_EQ(record->gloomTint, 0.3f);
    EXPECT_FLOAT_EQ(record->tintAfter, 0.0f);
    ASSERT_FALSE(record->hitsOutside.empty());
    ASSERT_FALSE(record->hitsInGloom.empty()) << "no opponent was hit while the player was in the gloom";
    // The roof gun's hit, as a hit outside the gloom costs; two bullets
    // may hit in one frame.
    const float hit = *std::min_element(record->hitsOutside.begin(), record->hitsOutside.end());
    for (float lost : record->hitsOutside)
        EXPECT_FLOAT_EQ(std::fmod(lost, hit), 0.0f) << lost;
    for (float lost : record->hitsInGloom)
        EXPECT_FLOAT_EQ(std::fmod(lost, 2.0f * hit), 0.0f) << lost;
}

// The light on the driving line stuns Corvane's cars and the sphere throws
// them back; Sollary's cars, the player's among them, pass both.
TEST_F(SampleBonuses, TheBarriersOnTheLineActOnCorvanesCarsOnly)
{
    EXPECT_EQ(record->stunnedSides, std::set<int>{kCorvane});
    EXPECT_EQ(record->repelledSides, std::set<int>{kCorvane});
    EXPECT_FALSE(record->playerStunned);
}

// A checkpoint may lay a pick-up of the mission's table ahead of the
// player's car; one no car took is gone at the next checkpoint.
TEST_F(SampleBonuses, CheckpointsLayPickUpsAndTakeBackThoseLeft)
{
    EXPECT_GE(record->laidByCheckpoints, 2);
    EXPECT_GE(record->erasedUntaken, 1);
}
