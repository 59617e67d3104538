/*
 * Exercises CPGameData through its public fields and methods: shop prices summed over a car
 * configuration, working and committed car settings, per-track tables of best times, the reset of
 * race state, the reuse of opponent-position entries across races, lap records, texts and profile
 * switching, plus the key order of CPShopTable. The fixture gives every test a fresh CPGameData
 * and a LogCapture. Tests set fields directly, call one method and read the fields back, so a
 * renamed or retyped field breaks them at compile time.
 */
#include "game/GameData.h"

#include <gtest/gtest.h>

#include "support/ScratchFolder.h"

namespace {

// A bare CPObject with no behaviour of its own. The ClearGameData test wraps two stack instances
// in CPObjectPtr and reads GetUseCount to see that the bonus list let go of them.
class CountedObject : public CPObject {
  public:
    std::uint32_t GetObjectSize() const override { return sizeof(*this); }
    std::string GetTypeName() const override { return "CountedObject - "; }
};

// Builds a record from a name, minutes, seconds and hundredths. The table tests compare only
// names, so every time in a test gets its own name.
CPTimeRecord Time(const std::string& name, int m, int s, int h)
{
    CPTimeRecord record;
    record.name = name;
    record.minutes = m;
    record.seconds = s;
    record.hundredths = h;
    return record;
}

// Reduces a table to its names in table order, so one EXPECT_EQ checks both which records stayed
// and how they are sorted.
std::vector<std::string> Names(const std::vector<CPTimeRecord>& table)
{
    std::vector<std::string> names;
    for (const CPTimeRecord& record : table)
        names.push_back(record.name);
    return names;
}

// Works for any item type with a settable price field. The other fields keep their defaults, so
// only the price reaches GetCarSettingsPrice in these tests.
template <class Item> Item Priced(std::int32_t price)
{
    Item item;
    item.price = price;
    return item;
}

class GameDataTest : public ::testing::Test {
  protected:
    // Ordinary item prices double from 10 to 1280, so a slot that is wrongly counted or skipped
    // shifts the sum by a visible amount. The super weapons are priced apart: one small, one near
    // the 32-bit limit.
    void FillShop()
    {
        data.weapons.Add("gun", Priced<CPWeaponInfo>(10));
        data.weapons.Add("rocket", Priced<CPWeaponInfo>(20));
        data.equipment.Add("nitro", Priced<CPPartInfo>(40));
        data.equipment.Add("radar", Priced<CPPartInfo>(80));
        data.armour.Add("plate", Priced<CPPartInfo>(160));
        data.bumpers.Add("ram", Priced<CPPartInfo>(320));
        data.engines.Add("v8", Priced<CPEngineInfo>(640));
        data.mines.Add("spike", Priced<CPMineInfo>(1280));
        data.superWeapons.Add("nuke", Priced<CPSuperWeaponInfo>(100));
        // 2,000,000,000 fits an int32_t, but three of them, 6,000,000,000, do not; the huge case
        // relies on this.
        data.superWeapons.Add("sun", Priced<CPSuperWeaponInfo>(2000000000));
    }

    // A full table of seven: 1:00.00 to 1:06.00, entered out of order.
    void FillTrack(std::int32_t track)
    {
        // The order 3, 0, 6, 1, 5, 2, 4 leaves the table sorted only if InsertRecord sorts.
        // ASSERT_TRUE in a void helper returns from the helper alone, so the calling test carries
        // on after a failure here.
        for (int s : {3, 0, 6, 1, 5, 2, 4})
            ASSERT_TRUE(data.InsertRecord(track, Time("t" + std::to_string(s), 1, s, 0)));
    }

    CPGameData data;
    // Captures log output for the test's lifetime; the track-number test looks in it for the "no
    // track 0" line.
    LogCapture log;
};

TEST_F(GameDataTest, PriceOfAConfigurationSumsTheFittedItems)
{
    FillShop();
    struct Case {
        const char* what;
        CPCarSettings settings;
        double expected;
    };
    // weapon1 and weapon3 name the same gun, so a name is charged once for each slot it fills: 10
    // + 20 + 10 + 40 + 80 + 160 + 320 + 640 + 1280 = 2570.
    CPCarSettings full;
    full.weapon1 = "gun";
    full.weapon2 = "rocket";
    full.weapon3 = "gun";
    full.equipment1 = "nitro";
    full.equipment2 = "radar";
    full.armour = "plate";
    full.bumper = "ram";
    full.engine = "v8";
    full.mine = "spike";
    // The super weapon is charged per unit: 100 × 3 = 300.
    CPCarSettings super;
    super.superWeapon = "nuke";
    super.superWeaponCount = 3;
    // A name is looked up only in its own slot's table. "laser" is in no table and "gun" is not an
    // engine, so both add 0, and an unknown super weapon makes its count of 5 cost nothing.
    CPCarSettings unknown;
    unknown.weapon1 = "laser";
    unknown.engine = "gun"; // a weapon's name in the engine slot
    unknown.superWeapon = "none";
    unknown.superWeaponCount = 5;
    // 2,000,000,000 × 3 passes 2,147,483,647, and the expected price stops at that limit instead
    // of wrapping or reaching 6e9.
    CPCarSettings huge;
    huge.superWeapon = "sun";
    huge.superWeaponCount = 3;
    // With no super weapon named, the count of 7 multiplies nothing.
    CPCarSettings countOnly;
    countOnly.superWeaponCount = 7;
    const Case cases[] = {
        {"nothing fitted", CPCarSettings(), 0.0},
        {"every slot", full, 10 + 20 + 10 + 40 + 80 + 160 + 320 + 640 + 1280},
        {"super weapon times its count", super, 300.0},
        {"names the tables lack", unknown, 0.0},
        {"a super-weapon cost beyond 32 bits stops at its end", huge, 2147483647.0},
        {"a count without a super weapon", countOnly, 0.0},
    };
    // The price comes back as a double; the case text names the failing row.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(data.GetCarSettingsPrice(c.settings), c.expected) << c.what;
}

TEST_F(GameDataTest, CommittingCopiesTheWorkingConfiguration)
{
    CPCarSettings settings;
    settings.weapon1 = "gun";
    settings.superWeaponCount = 2;
    // SetCarSettings changes only the working settings; the committed copy keeps its default until
    // CommitCarSettings.
    data.SetCarSettings(settings);
    EXPECT_EQ(data.committedCarSettings, CPCarSettings());
    data.CommitCarSettings();
    EXPECT_EQ(data.committedCarSettings, settings);
    // Editing the working settings after the commit leaves the committed copy unchanged, so the
    // commit copies rather than shares.
    data.carSettings.weapon1 = "rocket";
    EXPECT_EQ(data.committedCarSettings.weapon1, "gun");
}

// While a table has fewer than seven entries it is not sorted: times are appended as they arrive.
TEST_F(GameDataTest, TimesEnterATableBelowSevenInArrivalOrder)
{
    for (int s : {30, 10, 20, 50, 40, 60})
        EXPECT_TRUE(data.InsertRecord(2, Time("s" + std::to_string(s), 0, s, 0)));
    // 0:00.00 is no lap's time, even with room for it.
    EXPECT_FALSE(data.InsertRecord(2, Time("none", 0, 0, 0)));
    // The seventh time enters although it is the slowest, because the table still has room.
    EXPECT_TRUE(data.InsertRecord(2, Time("slow", 9, 0, 0)));
    // Track 2 makes bestTimes hold two tables, with track 2 at index 1 and track 1 empty at index
    // 0. Tables are indexed by track minus one and grown to fit.
    ASSERT_EQ(data.bestTimes.size(), 2u);
    EXPECT_TRUE(data.bestTimes[0].empty());
    EXPECT_EQ(Names(data.bestTimes[1]),
              (std::vector<std::string>{"s30", "s10", "s20", "s50", "s40", "s60", "slow"}));
}

TEST_F(GameDataTest, AFullTableIsSortedAndKeepsItsSevenBest)
{
    struct Case {
        const char* what;
        CPTimeRecord record;
        bool entered;
        std::vector<std::string> expected;
    };
    // The order FillTrack leaves once its seven times are sorted.
    const std::vector<std::string> sorted = {"t0", "t1", "t2", "t3", "t4", "t5", "t6"};
    const Case cases[] = {
        {"best of all", Time("new", 0, 59, 99), true, {"new", "t0", "t1", "t2", "t3", "t4", "t5"}},
        {"between", Time("new", 1, 2, 50), true, {"t0", "t1", "t2", "new", "t3", "t4", "t5"}},
        {"equal to a middle one goes after it",
         Time("new", 1, 3, 0),
         true,
         {"t0", "t1", "t2", "t3", "new", "t4", "t5"}},
        {"one hundredth better than the worst",
         Time("new", 1, 5, 99),
         true,
         {"t0", "t1", "t2", "t3", "t4", "t5", "new"}},
        {"equal to the worst", Time("new", 1, 6, 0), false, sorted},
        {"worse than all", Time("new", 2, 0, 0), false, sorted},
    };
    for (const Case& c : cases) {
        // Every case starts from the same full table, so the rows do not depend on one another.
        data.bestTimes.clear();
        FillTrack(1);
        // A time must beat the worst entry strictly to enter, and an entry pushes the worst one
        // out. For "between", 1:02.50 lands after t2 at 1:02.00 and before t3 at 1:03.00, and t6
        // at 1:06.00 drops.
        EXPECT_EQ(data.InsertRecord(1, c.record), c.entered) << c.what;
        EXPECT_EQ(Names(data.bestTimes[0]), c.expected) << c.what;
    }
}

TEST_F(GameDataTest, TrackNumbersOutsideTheTablesAreRefusedOrGrowThem)
{
    // Track 0, a negative track and one past kMaxTrack are refused, and none of them grows
    // bestTimes.
    EXPECT_FALSE(data.InsertRecord(0, Time("a", 1, 0, 0)));
    EXPECT_FALSE(data.InsertRecord(-3, Time("a", 1, 0, 0)));
    EXPECT_FALSE(data.InsertRecord(CPGameData::kMaxTrack + 1, Time("a", 1, 0, 0)));
    EXPECT_TRUE(data.bestTimes.empty());
    EXPECT_TRUE(log.Contains("no track 0"));

    // A valid track beyond the current tables grows bestTimes to that track's number, here 4, with
    // only the last table holding the new record.
    EXPECT_TRUE(data.InsertRecord(4, Time("a", 1, 0, 0)));
    ASSERT_EQ(data.bestTimes.size(), 4u);
    EXPECT_EQ(data.bestTimes[3].size(), 1u);
}

TEST_F(GameDataTest, AnOverfullTableFromAFileIsCutToItsSevenBest)
{
    // The table is filled directly, as a file might leave it: ten times, worst first from t9 down
    // to t0, neither sorted nor capped.
    data.bestTimes.resize(1);
    for (int s = 9; s >= 0; --s)
        data.bestTimes[0].push_back(Time("t" + std::to_string(s), 1, s, 0));
    // Better than the 8th best but not the 7th: it must not enter.
    EXPECT_FALSE(data.InsertRecord(1, Time("new", 1, 6, 50)));
    EXPECT_EQ(Names(data.bestTimes[0]), (std::vector<std::string>{"t0", "t1", "t2", "t3", "t4", "t5", "t6"}));
}

TEST_F(GameDataTest, ClearGameDataResetsTheRaceAndLetsGoOfTheBonuses)
{
    CountedObject first;
    CountedObject second;
    data.bonuses.push_back(CPObjectPtr(&first));
    data.bonuses.push_back(CPObjectPtr(&second));
    // The null entry checks that ClearGameData copes with an empty pointer in the list.
    data.bonuses.push_back(CPObjectPtr());
    data.currentRound = 4;
    data.roundTimes = {1.0f, 2.0f};
    data.trackProgress = 77;
    data.clearedWord1 = data.clearedWord2 = 9;
    data.opponentPositions["0"] = Vector2{1.0f, 2.0f};
    data.GetLapRecord("1").lapNumber = 3;
    data.money = 55.0f;

    // Afterwards the race fields read as a fresh race: round 1, twenty zero round times, track
    // progress -1, both words 0, and empty positions, lap records and bonuses.
    data.ClearGameData();

    EXPECT_EQ(data.currentRound, 1);
    EXPECT_EQ(data.roundTimes, std::vector<float>(20, 0.0f));
    EXPECT_EQ(data.trackProgress, -1);
    EXPECT_EQ(data.clearedWord1, 0u);
    EXPECT_EQ(data.clearedWord2, 0u);
    EXPECT_TRUE(data.opponentPositions.empty());
    EXPECT_TRUE(data.lapRecords.empty());
    EXPECT_TRUE(data.bonuses.empty());
    // A use count of 0 shows that the list's pointers were released and not merely hidden.
    EXPECT_EQ(first.GetUseCount(), 0u);
    EXPECT_EQ(second.GetUseCount(), 0u);
    EXPECT_EQ(data.money, 55.0f); // the profile is not race state
}

// The opponents' entries are written as an assignment by key would write
// them, across two races: the entries of the counted opponents are the
// nodes made with the game data, given back by ClearGameData; a key beyond
// them is made as before.
TEST_F(GameDataTest, OpponentPositionsAreWrittenAsByKeyFromTheRoomMadeWithTheGameData)
{
    // Key "3" is written twice and the later value must win; key "7" has no prepared entry and
    // must be made when first written.
    const std::pair<const char*, Vector2> writes[] = {
        {"3", {1.0f, 2.0f}}, {"0", {3.0f, 4.0f}},  {"3", {5.0f, 6.0f}},
        {"7", {7.0f, 8.0f}}, {"4", {-1.0f, 0.5f}},
    };
    for (int race = 0; race < 2; ++race) {
        SCOPED_TRACE(race);
        // Taken before the writes of each race. at() throws if the room lacks "0", "3" or "4", so
        // ClearGameData must refill the room before the second race.
        std::vector<const Vector2*> room;
        for (const char* key : {"0", "3", "4"})
            room.push_back(&data.opponentPositionRoom.at(key));
        // A plain map given the same writes by key; it is the reference for sizes and values.
        std::map<std::string, Vector2> expected;
        for (const auto& [key, position] : writes) {
            expected[key] = position;
            data.SetOpponentPosition(key, position);
        }
        ASSERT_EQ(data.opponentPositions.size(), expected.size());
        for (const auto& [key, position] : expected) {
            SCOPED_TRACE(key);
            EXPECT_EQ(data.opponentPositions.at(key).x, position.x);
            EXPECT_EQ(data.opponentPositions.at(key).y, position.y);
        }
        // The same addresses as in the room: the prepared entries are moved into
        // opponentPositions, not copied.
        EXPECT_EQ(&data.opponentPositions.at("0"), room[0]);
        EXPECT_EQ(&data.opponentPositions.at("3"), room[1]);
        EXPECT_EQ(&data.opponentPositions.at("4"), room[2]);
        // Used entries leave the room; key "4" is used too, but its count is not checked.
        EXPECT_EQ(data.opponentPositionRoom.count("0") + data.opponentPositionRoom.count("3"), 0u);
        data.ClearGameData();
        EXPECT_TRUE(data.opponentPositions.empty());
    }
}

TEST_F(GameDataTest, LapRecordsStartFreshAndCountDownOnlyWithinTheirLaps)
{
    // The first call for a key makes a fresh record.
    CPLapRecord& record = data.GetLapRecord("2");
    EXPECT_EQ(record.lapNumber, 1);
    EXPECT_EQ(record.countdowns, std::vector<float>(20, 0.0f));
    EXPECT_EQ(record.trackProgress, -1);

    for (float& countdown : record.countdowns)
        countdown = 90.0f;
    // With lapNumber 1 only countdowns[1] drops, 90 − 0.5 = 89.5: the index is the lap number
    // itself.
    record.CountDown(0.5f);
    EXPECT_EQ(record.countdowns[1], 89.5f);
    EXPECT_EQ(record.countdowns[0], 90.0f);
    // Laps 20 and 35 lie past the last index, 19, and -1 lies before index 0, so CountDown must
    // leave the countdowns as they are.
    for (std::int32_t lap : {20, 35, -1}) {
        record.lapNumber = lap;
        record.CountDown(0.5f);
    }
    EXPECT_EQ(record.countdowns, [] {
        std::vector<float> expected(20, 90.0f);
        expected[1] = 89.5f;
        return expected;
    }());
    // A second call for the same key returns the same record, not a new one.
    EXPECT_EQ(&data.GetLapRecord("2"), &record);
}

TEST_F(GameDataTest, MissingTextKeysGiveEmptyTextsAndAreAdded)
{
    data.texts["title1"] = "Night run";
    EXPECT_EQ(data.GetText("title1"), "Night run");
    // As with map operator[], reading a missing key inserts it with an empty text.
    EXPECT_EQ(data.GetText("title2"), "");
    EXPECT_EQ(data.texts.count("title2"), 1u);
}

TEST_F(GameDataTest, ANewProfileNameResetsTheProfile)
{
    data.SetProfile("ann");
    data.saveSlot = 3;
    data.currentMission = 5;
    data.points = 40;
    data.progress[2].bestTime = 71.5f;
    data.progress[2].state = 1;
    data.progress[2].name = "ann";
    data.progress[2].samples.resize(3);

    // Setting the current name again keeps the mission and the save slot.
    data.SetProfile("ann");
    EXPECT_EQ(data.currentMission, 5);
    EXPECT_EQ(data.saveSlot, 3);

    // A different name resets the profile: save slot -1, mission 1, points 0, and the progress
    // entry to time 0, state 4 and no name.
    data.SetProfile("bob");
    EXPECT_EQ(data.profileName, "bob");
    EXPECT_EQ(data.saveSlot, -1);
    EXPECT_EQ(data.currentMission, 1);
    EXPECT_EQ(data.points, 0);
    EXPECT_EQ(data.progress[2].bestTime, 0.0f);
    EXPECT_EQ(data.progress[2].state, 4);
    EXPECT_EQ(data.progress[2].name, "");
    EXPECT_EQ(data.progress[2].samples.size(), 3u); // the recorded run stays
}

TEST_F(GameDataTest, SmallSetters)
{
    // SetRoundTime also writes roundTimeCopy.
    data.SetRoundTime(42.5f);
    EXPECT_EQ(data.GetRoundTime(), 42.5f);
    EXPECT_EQ(data.roundTimeCopy, 42.5f);
    // false gives player type 9 and true gives 10.
    data.SetPlayerType(false);
    EXPECT_EQ(data.playerType, 9);
    data.SetPlayerType(true);
    EXPECT_EQ(data.playerType, 10);
    data.levelTimer = 12.0f;
    data.ClearLevelTimers();
    EXPECT_EQ(data.levelTimer, 0.0f);
}

TEST(ShopTableTest, KeepsTheStoredOrderAndReplacesARepeatedKey)
{
    CPShopTable<CPPartInfo> table;
    table.Add("b", Priced<CPPartInfo>(1));
    table.Add("a", Priced<CPPartInfo>(2));
    // Adding "b" again replaces its item, price 1 becoming 3, and keeps it in its first place; the
    // count stays 2.
    table.Add("b", Priced<CPPartInfo>(3));
    ASSERT_EQ(table.GetCount(), 2u);
    EXPECT_EQ(table.GetKey(0), "b");
    EXPECT_EQ(table.GetItem(0).price, 3);
    EXPECT_EQ(table.GetKey(1), "a");
    ASSERT_NE(table.Find("a"), nullptr);
    EXPECT_EQ(table.Find("a")->price, 2);
    // Find returns nullptr for a key never added.
    EXPECT_EQ(table.Find("c"), nullptr);
}

} // namespace
