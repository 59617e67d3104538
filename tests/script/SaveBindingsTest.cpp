/*
 * Tests the save bindings SaveGame, LoadGame, GetSaves, DeleteSave, NewPlayer and SetProfileName
 * against a scratch data folder holding DATA/Saves. The clock the save writer reads is replaced by
 * a hook that returns a time each test can set, which controls the time stored in a save and so
 * which slot counts as the oldest. Bytes builds expected file contents by hand. SaveFixture builds
 * a reference save through the game's own writer and records where each field starts.
 * ProfileSnapshot copies every game data field a load can change, so a test can show that a
 * refused load changed nothing.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <optional>

#include "ScriptTestSupport.h"
#include "core/FileWriter.h"
#include "game/GameData.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"
#include "platform/System.h"
#include "script/ScriptImports.h"

namespace {

// Sets only the date and clock parts, each narrowed to 16 bits; the day of week and milliseconds
// are left as a default-constructed LocalDateTime has them.
platform::LocalDateTime Time(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    platform::LocalDateTime t;
    t.year = static_cast<std::uint16_t>(year);
    t.month = static_cast<std::uint16_t>(month);
    t.day = static_cast<std::uint16_t>(day);
    t.hour = static_cast<std::uint16_t>(hour);
    t.minute = static_cast<std::uint16_t>(minute);
    t.second = static_cast<std::uint16_t>(second);
    return t;
}

// Little-endian bytes put together by hand for the expected files.
struct Bytes {
    std::string data;
    // Low byte first: 0x1234 appends 0x34 and then 0x12.
    Bytes& U16(std::uint16_t v)
    {
        data += static_cast<char>(v & 0xFF);
        data += static_cast<char>(v >> 8);
        return *this;
    }
    // Four bytes, least significant first; going through uint32 keeps a negative value's two's
    // complement bits, so -1 appends four 0xFF bytes.
    Bytes& I32(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    // Copies the float's bit pattern into an int32 and writes it with I32, so the float is stored
    // exactly as it is held in memory.
    Bytes& F32(float f)
    {
        std::int32_t v;
        std::memcpy(&v, &f, 4);
        return I32(v);
    }
    // A string is its length as an int32 followed by its bytes with no terminator: "Ann" is 03 00
    // 00 00 and then the three letters.
    Bytes& Str(const std::string& s)
    {
        I32(static_cast<std::int32_t>(s.size()));
        data += s;
        return *this;
    }
};

// Consecutive byte values from first: Sample(7) starts 7, 8, 9; the uint8 cast wraps values past
// 255.
CPProgressEntry::Sample Sample(int first)
{
    CPProgressEntry::Sample sample;
    for (std::size_t i = 0; i < sample.size(); ++i)
        sample[i] = static_cast<std::uint8_t>(first + i);
    return sample;
}

// A save put together field by field through the game's writer, with the
// offset at which each field starts, so a test can cut or patch it there.
// Entries 1 and 10 hold a run of two samples, the others none.
struct SaveFixture {
    std::string bytes;
    std::map<std::string, std::size_t> at;

    static SaveFixture Make()
    {
        CPFileWriter writer("unused", false);
        SaveFixture save;
        // The buffer's size just before a field is written is that field's offset, which Patched
        // later overwrites.
        const auto mark = [&](const std::string& field) { save.at[field] = writer.GetBuffer().size(); };
        mark("profile");
        writer.WriteString("Ann");
        mark("player");
        writer.WriteString("bmw");
        // The time of saving is written as 16 raw bytes, the same width as the eight 16-bit fields
        // in the first test.
        const std::uint8_t time[16] = {0xEA, 0x07, 6, 0, 1, 0, 1};
        writer.WriteBytes(time, sizeof time);
        // Races passed 9 and points 90, which the whole-load check expects back.
        writer.WriteInt(9);
        writer.WriteInt(90);
        for (int entry = 0; entry < 10; ++entry) {
            const std::string number = std::to_string(entry + 1);
            // Entries 0 and 9, numbered 1 and 10 in the field names, carry a run.
            const bool withRun = entry == 0 || entry == 9;
            mark("time " + number);
            // Best time 5 for entry 1 and 14 for entry 10, and 0 elsewhere; the state written
            // after it is 2 for every entry.
            writer.WriteFloat(withRun ? 5.0f + entry : 0.0f);
            writer.WriteInt(2);
            mark("count " + number);
            // The count field; when it is 0, nothing more of the entry follows.
            writer.WriteInt(withRun ? 2 : 0);
            if (!withRun)
                continue;
            // A run is the name followed by each sample's 32 bytes: entry 1 holds Sample(0) and
            // Sample(1), entry 10 holds Sample(9) and Sample(10).
            writer.WriteString("Ann");
            for (int s = 0; s < 2; ++s)
                writer.WriteBytes(Sample(entry + s).data(), 32);
        }
        save.bytes.assign(writer.GetBuffer().begin(), writer.GetBuffer().end());
        return save;
    }

    // The save with the int32 at a field's start replaced.
    std::string Patched(const std::string& field, std::int32_t value) const
    {
        // Overwrites four bytes at the field's offset, low byte first, without changing the
        // length. For "profile" this is the name's length prefix. at.at throws for a field that
        // was never marked.
        std::string patched = bytes;
        for (int i = 0; i < 4; ++i)
            patched[at.at(field) + i] =
                static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
        return patched;
    }
};

// Every field of the game data that a save can reach.
struct ProfileSnapshot {
    std::string profile, player;
    std::int32_t races = 0, points = 0, slot = 0, mission = 0;
    std::array<CPProgressEntry, CPGameData::kProgressEntryCount> progress;

    // Aggregate initialization in member order, so the copy matches the fields listed above.
    static ProfileSnapshot Of(const CPGameData& data)
    {
        return {data.profileName, data.playerName,     data.racesPassed, data.points,
                data.saveSlot,    data.currentMission, data.progress};
    }
    // Compares each of an entry's four members separately, so a failure names the entry's index.
    void ExpectSameAs(const CPGameData& data) const
    {
        const ProfileSnapshot now = Of(data);
        EXPECT_EQ(now.profile, profile);
        EXPECT_EQ(now.player, player);
        EXPECT_EQ(now.races, races);
        EXPECT_EQ(now.points, points);
        EXPECT_EQ(now.slot, slot);
        EXPECT_EQ(now.mission, mission);
        for (std::size_t i = 0; i < progress.size(); ++i) {
            EXPECT_EQ(now.progress[i].bestTime, progress[i].bestTime) << "entry " << i;
            EXPECT_EQ(now.progress[i].state, progress[i].state) << "entry " << i;
            EXPECT_EQ(now.progress[i].name, progress[i].name) << "entry " << i;
            EXPECT_EQ(now.progress[i].samples, progress[i].samples) << "entry " << i;
        }
    }
};

class SaveBindingsTest : public ScriptTest {
  protected:
    SaveBindingsTest()
    {
        // Writing readme.txt creates DATA/Saves so saves can be written there; every save then
        // carries the fixed default time unless a test sets another.
        folder.UseAsDataRoot();
        folder.Write("DATA/Saves/readme.txt", "");
        SetNow(Time(2026, 6, 1));
    }

    void SetNow(const platform::LocalDateTime& now)
    {
        // emplace destroys the previous hook override before installing the new one, so the hook
        // always returns the time captured last.
        m_localTime.emplace([now] { return now; });
    }
    // A save of another profile, made at the given time.
    void WriteSlot(int slot, const std::string& profile, const platform::LocalDateTime& when)
    {
        // Writes through a separate CPGameData whose only set field is the profile name, so the
        // game data under test stays untouched; the default time is restored afterwards.
        CPGameData other;
        other.profileName = profile;
        SetNow(when);
        ASSERT_TRUE(other.WriteSave(CPGameData::SaveFileName(slot)));
        SetNow(Time(2026, 6, 1));
    }
    std::string SlotFile(int slot) const
    {
        return folder.Read("DATA/Saves/save" + std::to_string(slot) + ".sav");
    }

    ScratchFolder folder;
    CPGameData& data = engine.services->GameData();

  private:
    // Held in an optional so SetNow can replace the override.
    std::optional<platform::HookOverride<&platform::System::localTime>> m_localTime;
};

} // namespace

TEST_F(SaveBindingsTest, SaveFileHoldsTheProfileFieldByField)
{
    platform::LocalDateTime now = Time(2026, 12, 9, 23, 15, 42);
    now.dayOfWeek = 3;
    now.milliseconds = 500;
    SetNow(now);
    data.profileName = "Ann";
    data.playerName = "bmw";
    data.racesPassed = 3;
    data.points = 250;
    data.saveSlot = 2;
    data.progress[0].bestTime = 61.5f;
    data.progress[0].state = 2;
    data.progress[0].name = "Ann";
    CPProgressEntry::Sample sample;
    for (int i = 0; i < 32; ++i)
        sample[i] = static_cast<std::uint8_t>(i);
    data.progress[0].samples.push_back(sample);
    data.progress[1].name = "kept out"; // no samples: the name is not saved

    ASSERT_TRUE(Run("SaveGame()")) << log.Text();

    Bytes expected;
    expected.Str("Ann").Str("bmw");
    // The time goes out as eight 16-bit fields: year, month, day of week, day, hour, minute,
    // second and milliseconds.
    expected.U16(2026).U16(12).U16(3).U16(9).U16(23).U16(15).U16(42).U16(500);
    expected.I32(3).I32(250);
    // Entry 0: best time, state, count 1, the name, and then the 32 sample bytes.
    expected.F32(61.5f).I32(2).I32(1).Str("Ann");
    for (int i = 0; i < 32; ++i)
        expected.data += static_cast<char>(i);
    // The nine other entries are expected with best time 0, state 4, count 0 and no name, even
    // entry 1, whose name was set.
    for (int entry = 1; entry < 10; ++entry)
        expected.F32(0.0f).I32(4).I32(0);
    // saveSlot was 2, so only save2.sav is written and save0.sav never appears.
    EXPECT_EQ(SlotFile(2), expected.data);
    EXPECT_FALSE(folder.Exists("DATA/Saves/save0.sav"));

    // Read back into a fresh store it gives the same profile.
    CPGameData loaded;
    ASSERT_TRUE(loaded.LoadSave("save2.sav"));
    EXPECT_EQ(loaded.profileName, "Ann");
    EXPECT_EQ(loaded.playerName, "bmw");
    EXPECT_EQ(loaded.saveSlot, 2);
    EXPECT_EQ(loaded.racesPassed, 3);
    EXPECT_EQ(loaded.points, 250);
    EXPECT_EQ(loaded.progress[0].bestTime, 61.5f);
    EXPECT_EQ(loaded.progress[0].state, 2);
    EXPECT_EQ(loaded.progress[0].name, "Ann");
    ASSERT_EQ(loaded.progress[0].samples.size(), 1u);
    EXPECT_EQ(loaded.progress[0].samples[0], sample);
}

TEST_F(SaveBindingsTest, SaveWithoutASlotTakesTheFirstFreeOneElseTheOldest)
{
    struct Taken {
        int slot;
        platform::LocalDateTime when;
    };
    const auto june = Time(2026, 6, 1);
    struct Case {
        const char* what;
        std::vector<Taken> taken;
        std::vector<int> emptied; // slots whose file is there but empty
        // A taken slot is a nonempty save file. The first free slot wins; when all six are taken,
        // the oldest time of saving, compared down to the second, is written over, and equal times
        // go to the lowest slot.
        int expectedSlot;
    } cases[] = {
        {"no saves at all", {}, {}, 0},
        {"0, 1 and 3 taken", {{0, june}, {1, june}, {3, june}}, {}, 2},
        {"an empty file is a free slot", {{0, june}, {2, june}}, {1}, 1},
        {"all taken: December is before the next January",
         {{0, june},
          {1, Time(2026, 1, 5)},
          {2, june},
          {3, Time(2025, 12, 31, 23, 59, 59)},
          {4, june},
          {5, june}},
         {},
         3},
        {"all taken: the second decides",
         {{0, Time(2026, 3, 3, 10, 0, 9)},
          {1, june},
          {2, june},
          {3, june},
          {4, Time(2026, 3, 3, 10, 0, 8)},
          {5, june}},
         {},
         4},
        {"all taken at one time: the lowest slot",
         {{0, june}, {1, june}, {2, june}, {3, june}, {4, june}, {5, june}},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every slot file is reset to empty, which counts as free, so each case starts from the
        // same folder.
        for (int slot = 0; slot < 6; ++slot)
            folder.Write("DATA/Saves/save" + std::to_string(slot) + ".sav", "");
        for (const Taken& t : c.taken)
            WriteSlot(t.slot, "other", t.when);
        // Resetting forgets the chosen slot, so SaveGame must choose one again.
        data.ResetProfile();
        data.profileName = "me";

        ASSERT_TRUE(Run("SaveGame()")) << log.Text();
        EXPECT_EQ(data.saveSlot, c.expectedSlot);
        ASSERT_TRUE(Run("n, saves = GetSaves()"));
        // saves is a Lua array of six profile names, where index slot + 1 holds slot's name and an
        // empty string marks a free slot.
        lua_getglobal(L, "saves");
        for (int slot = 0; slot < 6; ++slot) {
            lua_rawgeti(L, -1, slot + 1);
            bool wasTaken = false;
            for (const Taken& t : c.taken)
                wasTaken = wasTaken || t.slot == slot;
            // The slot just chosen now holds "me"; the other taken slots keep "other".
            const std::string expected = slot == c.expectedSlot ? "me" : wasTaken ? "other" : "";
            EXPECT_EQ(std::string(lua_tostring(L, -1)), expected) << "slot " << slot;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        EXPECT_EQ(GlobalNumber("n"), 6.0);
    }
}

TEST_F(SaveBindingsTest, OnceASlotIsChosenEverySaveGoesThere)
{
    // The first save chooses slot 0, and the second reuses it, so save1.sav is never written.
    ASSERT_TRUE(Run("SetProfileName('me'); SaveGame(); SaveGame()")) << log.Text();
    EXPECT_EQ(data.saveSlot, 0);
    EXPECT_FALSE(folder.Exists("DATA/Saves/save1.sav"));
    // A profile reset forgets the slot: the next save looks for a free one.
    ASSERT_TRUE(Run("SetProfileName('you'); SaveGame()"));
    EXPECT_EQ(data.saveSlot, 1);
}

TEST_F(SaveBindingsTest, LoadingAnotherProfileResetsItFirstTheSameProfileKeepsTheMission)
{
    // Slot 4 holds profile Ann. With Ann current, the load keeps mission 7; with Bob current, the
    // profile is reset first, so the mission goes back to 1.
    WriteSlot(4, "Ann", Time(2026, 1, 1));
    struct Case {
        const char* currentProfile;
        std::int32_t expectedMission;
    } cases[] = {{"Ann", 7}, {"Bob", 1}};
    for (const Case& c : cases) {
        data.profileName = c.currentProfile;
        data.currentMission = 7;
        // -1 means no slot is chosen; loading save4.sav sets it to 4 in both cases.
        data.saveSlot = -1;
        ASSERT_TRUE(Run("LoadGame('save4.sav')")) << log.Text();
        EXPECT_EQ(data.currentMission, c.expectedMission) << c.currentProfile;
        EXPECT_EQ(data.profileName, "Ann");
        EXPECT_EQ(data.saveSlot, 4);
    }
}

TEST_F(SaveBindingsTest, AnEntrySavedWithoutSamplesKeepsItsNameAndRunOnLoad)
{
    data.progress[3].name = "old";
    data.progress[3].samples.resize(2);
    // The file's entry 3 has count 0, so the name and samples already held stay, while the state 4
    // is taken from the file.
    WriteSlot(1, "", Time(2026, 1, 1)); // every entry saved with no samples
    ASSERT_TRUE(Run("LoadGame('save1.sav')"));
    EXPECT_EQ(data.progress[3].name, "old");
    EXPECT_EQ(data.progress[3].samples.size(), 2u);
    EXPECT_EQ(data.progress[3].state, 4);
}

TEST_F(SaveBindingsTest, ABrokenSaveChangesNothingAndSaysWhyAWholeOneLoadsEveryField)
{
    const SaveFixture save = SaveFixture::Make();
    data.profileName = "Bob";
    data.playerName = "kept";
    data.racesPassed = 1;
    data.points = 10;
    data.saveSlot = 3;
    data.currentMission = 7;
    // Entries are given as best time, state, name and samples.
    data.progress[0] = {1.0f, 1, "old", {Sample(7)}};
    data.progress[4] = {3.0f, 3, "mine", {Sample(8)}};
    const ProfileSnapshot before = ProfileSnapshot::Of(data);

    struct Case {
        std::string what;
        std::string bytes;
        std::string problem; // "" where any reason will do
    };
    std::vector<Case> cases;
    // Cut after every byte: at each field boundary and inside the names,
    // the time of saving and the samples.
    for (std::size_t cut = 0; cut < save.bytes.size(); ++cut)
        cases.push_back({"cut to " + std::to_string(cut) + " bytes", save.bytes.substr(0, cut), ""});
    cases.push_back({"a huge profile name", save.Patched("profile", 0x7FFFFFFF),
                     "the profile name is 2147483647 bytes long"});
    cases.push_back(
        {"a negative name length", save.Patched("player", -3), "the player name has a negative length (-3)"});
    cases.push_back({"a huge sample count", save.Patched("count 1", 0x7FFFFFFF),
                     "progress entry 1 counts 2147483647 samples"});
    cases.push_back(
        {"one sample more than stored", save.Patched("count 10", 3), "progress entry 10 counts 3 samples"});
    cases.push_back({"a negative sample count", save.Patched("count 10", -1),
                     "progress entry 10 has a negative sample count (-1)"});
    // Entry 5 was saved with count 0, and patching it to 1 must still be refused; any reason is
    // accepted.
    cases.push_back({"a count on an entry saved without a run", save.Patched("count 5", 1), ""});
    cases.push_back({"a best time that is no number", save.Patched("time 3", 0x7FC00000),
                     "the best time of progress entry 3 is no finite number"});
    // A single extra zero byte after the last entry is refused too.
    cases.push_back(
        {"a byte after the last entry", save.bytes + '\0', "1 bytes follow the last progress entry"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("DATA/Saves/save1.sav", c.bytes);
        // The log length before the load, so only the lines this load adds are checked: exactly
        // one, naming the refusal and its reason.
        const std::size_t logged = log.Text().size();
        ASSERT_TRUE(Run("loaded = tostring(LoadGame('save1.sav'))"));
        EXPECT_EQ(GlobalString("loaded"), "false");
        const std::string line = log.Text().substr(logged);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_NE(line.find("Load game: refused save1.sav, nothing of it was loaded: " + c.problem),
                  std::string::npos)
            << line;
        // After every refusal, every field of the game data is still as it was.
        before.ExpectSameAs(data);
    }

    // The same bytes whole load every field; another profile's save resets
    // this one first, and entries saved without a run keep their samples.
    folder.Write("DATA/Saves/save1.sav", save.bytes);
    ASSERT_TRUE(Run("loaded = tostring(LoadGame('save1.sav'))"));
    EXPECT_EQ(GlobalString("loaded"), "true");
    // Ann differs from the current Bob, so the profile is reset first and mission becomes 1.
    // Entries saved without a run come out with best time 0, state 2 and an empty name but keep
    // their samples, so index 4 still holds Sample(8). The slot is 1 because the file is
    // save1.sav.
    ProfileSnapshot expected = before;
    expected.profile = "Ann";
    expected.player = "bmw";
    expected.races = 9;
    expected.points = 90;
    expected.slot = 1;
    expected.mission = 1;
    for (CPProgressEntry& entry : expected.progress)
        entry = {0.0f, 2, "", entry.samples};
    expected.progress[0] = {5.0f, 2, "Ann", {Sample(0), Sample(1)}};
    expected.progress[9] = {14.0f, 2, "Ann", {Sample(9), Sample(10)}};
    expected.ExpectSameAs(data);
}

// Listing the slots and choosing one to save in read only the start of
// each file: a slot whose file is cut short is taken, shows no name, is
// logged, and is the first to be written over; an empty file is free.
TEST_F(SaveBindingsTest, ACutSlotIsTakenShowsNoNameAndIsWrittenOverFirst)
{
    const std::string cut = SaveFixture::Make().bytes.substr(0, 6); // inside the profile name
    folder.Write("DATA/Saves/save0.sav", "");
    WriteSlot(1, "Ann", Time(2026, 1, 1));
    folder.Write("DATA/Saves/save2.sav", cut);
    data.profileName = "me";
    ASSERT_TRUE(Run("SaveGame(); n, saves = GetSaves(); a, b, c = saves[1], saves[2], saves[3]"))
        << log.Text();
    // The empty slot 0 is free and is taken first, while the cut slot 2 counts as taken.
    EXPECT_EQ(data.saveSlot, 0);
    EXPECT_EQ(GlobalString("a"), "me");
    EXPECT_EQ(GlobalString("b"), "Ann");
    // The cut slot shows an empty name, and its fault is logged.
    EXPECT_EQ(GlobalString("c"), "");
    EXPECT_TRUE(log.Contains("GetSaves: save2.sav ends inside its profile name")) << log.Text();

    // Every slot but 2 now holds a whole save. With no slot chosen, the cut one is written over
    // first, and the log says its time of saving could not be read.
    for (int slot : {0, 3, 4, 5})
        WriteSlot(slot, "other", Time(2026, 1, 1));
    data.saveSlot = -1;
    ASSERT_TRUE(Run("SaveGame()"));
    EXPECT_EQ(data.saveSlot, 2);
    EXPECT_TRUE(log.Contains("Save game: save2.sav ends before its time of saving")) << log.Text();
    CPGameData loaded;
    ASSERT_TRUE(loaded.LoadSave("save2.sav"));
    EXPECT_EQ(loaded.profileName, "me");
}

TEST_F(SaveBindingsTest, NamesOutsideTheSavesFolderOrWithoutASlotAreRefused)
{
    folder.Write("DATA/player.dat", "keep me");
    data.profileName = "Ann";
    data.currentMission = 5;
    ASSERT_TRUE(
        Run("LoadGame('..\\\\player.dat'); LoadGame(nil); DeleteSave('../player.dat'); DeleteSave()"));
    EXPECT_EQ(folder.Read("DATA/player.dat"), "keep me");
    // The refused load did not reset the profile, so the mission is still 5.
    EXPECT_EQ(data.currentMission, 5);
    EXPECT_TRUE(log.Contains("refused the file name \"..\\player.dat\"")) << log.Text();
    EXPECT_TRUE(log.Contains("DeleteSave: refused the file name \"\"")) << log.Text();

    // A save under a name that is no slot loads but leaves the slot open.
    WriteSlot(2, "Ann", Time(2026, 1, 1));
    folder.Write("DATA/Saves/sav.sav", SlotFile(2));
    folder.Write("DATA/Saves/save9.sav", SlotFile(2));
    // Neither name is one of the six slot files: the save loads, but saveSlot becomes -1.
    for (const char* name : {"sav.sav", "save9.sav"}) {
        data.saveSlot = 3;
        ASSERT_TRUE(Run(std::string("LoadGame('") + name + "')"));
        EXPECT_EQ(data.saveSlot, -1) << name;
    }
    EXPECT_TRUE(log.Contains("names no save slot")) << log.Text();
}

TEST_F(SaveBindingsTest, DeleteEmptiesTheSlotAndGetSavesShowsItFree)
{
    WriteSlot(0, "Ann", Time(2026, 1, 1));
    WriteSlot(1, "Bob", Time(2026, 1, 1));
    data.saveSlot = 1;
    ASSERT_TRUE(
        Run("DeleteSave('save1.sav'); n, saves = GetSaves(); a, b, c = saves[1], saves[2], saves[3]"));
    // Deleting leaves an empty file rather than removing it, and an empty file counts as free.
    EXPECT_EQ(folder.Read("DATA/Saves/save1.sav"), "");
    EXPECT_TRUE(folder.Exists("DATA/Saves/save1.sav"));
    EXPECT_EQ(GlobalString("a"), "Ann");
    EXPECT_EQ(GlobalString("b"), "");
    EXPECT_EQ(GlobalString("c"), "");
    // DeleteSave leaves the current saveSlot as it was.
    EXPECT_EQ(data.saveSlot, 1);
    // Slots 2 to 5 have no file at all: a free slot is no fault to log.
    EXPECT_FALSE(log.Contains("Cannot load")) << log.Text();
}

// With no save file at all, the first save looks at every slot and finds
// them free; none of that is a fault.
TEST_F(SaveBindingsTest, ProbingFreeSlotsLogsNothing)
{
    data.profileName = "me";
    ASSERT_TRUE(Run("SaveGame(); n, saves = GetSaves()")) << log.Text();
    EXPECT_EQ(data.saveSlot, 0);
    EXPECT_FALSE(log.Contains("Cannot load")) << log.Text();
    // Loading a slot by name is asked for a file that should be there.
    ASSERT_TRUE(Run("LoadGame('save4.sav')"));
    // A load of a named file that is not there is logged.
    EXPECT_TRUE(log.Contains("save4.sav")) << log.Text();
}

// A new player is saved where its profile is kept, or in the first free
// slot: never over another profile's save.
TEST_F(SaveBindingsTest, NewPlayerSavesTheProfileInItsOwnSlotAndNoOtherOnesSlot)
{
    data.profileName = "Zed";
    ASSERT_TRUE(Run("SaveGame()"));
    const std::string zeds = SlotFile(0);
    data.profileName = "Ann";
    // Ann already owns slot 3, so NewPlayer saves there and leaves Zed's save in slot 0 byte for
    // byte.
    data.saveSlot = 3;
    ASSERT_TRUE(Run("saved = tostring(NewPlayer('uaz'))"));
    EXPECT_EQ(GlobalString("saved"), "true");
    EXPECT_EQ(data.playerName, "uaz");
    EXPECT_EQ(data.saveSlot, 3);
    EXPECT_EQ(SlotFile(0), zeds) << "another profile's save was written over";
    CPGameData loaded;
    ASSERT_TRUE(loaded.LoadSave("save3.sav"));
    EXPECT_EQ(loaded.playerName, "uaz");
    EXPECT_EQ(loaded.profileName, "Ann");

    // A profile without a slot yet takes the first free one.
    data.profileName = "Bo";
    // Slot 0 holds Zed's save, so Bo gets the first free slot, 1.
    data.saveSlot = -1;
    ASSERT_TRUE(Run("NewPlayer('bmw')"));
    EXPECT_EQ(data.saveSlot, 1);
    EXPECT_EQ(SlotFile(0), zeds);
    ASSERT_TRUE(loaded.LoadSave("save1.sav"));
    EXPECT_EQ(loaded.playerName, "bmw");
}

TEST_F(SaveBindingsTest, SetProfileNameResetsOnlyForAnotherName)
{
    data.profileName = "Ann";
    data.currentMission = 6;
    data.points = 40;
    data.saveSlot = 2;
    // The same name resets nothing; a different one sets mission 1, points 0 and slot -1.
    ASSERT_TRUE(Run("SetProfileName('Ann')"));
    EXPECT_EQ(data.currentMission, 6);
    ASSERT_TRUE(Run("SetProfileName('Bob')"));
    EXPECT_EQ(data.profileName, "Bob");
    EXPECT_EQ(data.currentMission, 1);
    EXPECT_EQ(data.points, 0);
    EXPECT_EQ(data.saveSlot, -1);
}

TEST_F(SaveBindingsTest, ASaveThatCannotBeWrittenIsLoggedAndLeavesNoFile)
{
    ScratchFolder empty; // no saves folder
    // This root has no DATA/Saves folder, so SaveGame returns false, writes nothing and logs why.
    empty.UseAsDataRoot();
    data.profileName = "Ann";
    ASSERT_TRUE(Run("saved = tostring(SaveGame())"));
    EXPECT_EQ(GlobalString("saved"), "false");
    EXPECT_FALSE(empty.Exists("DATA/Saves/save0.sav"));
    EXPECT_FALSE(log.Text().empty());
}

// A save that cannot be written tells the script so, and the save it was
// to replace stays whole: the saves folder is a file (no folder to write
// in, as a read-only one would be), or the writer fails on the way (a full
// disk half way through the bytes, a failed flush, close or rename).
TEST_F(SaveBindingsTest, ASaveThatFailsReturnsFalseAndKeepsThePreviousSave)
{
    data.profileName = "Ann";
    data.points = 10;
    ASSERT_TRUE(Run("first = tostring(SaveGame())"));
    EXPECT_EQ(GlobalString("first"), "true");
    const std::string before = SlotFile(0);
    ASSERT_FALSE(before.empty());

    const platform::ReplaceStage stages[] = {platform::ReplaceStage::Open, platform::ReplaceStage::Write,
                                             platform::ReplaceStage::SyncFile, platform::ReplaceStage::Close,
                                             platform::ReplaceStage::Rename};
    const char* const writes[] = {"SaveGame()", "NewPlayer('Bo')", "DeleteSave('save0.sav')"};
    for (platform::ReplaceStage stage : stages) {
        for (const char* write : writes) {
            SCOPED_TRACE(std::string(write) + " failing at stage " + std::to_string(static_cast<int>(stage)));
            // Points change every round, so any save that did get written would differ from
            // before.
            data.points += 1;
            // Plans a failure at one stage of replacing the file. Each write must return false,
            // leave save0.sav whole, and leave no .partial file behind.
            platform::PlanReplaceFailure(stage);
            ASSERT_TRUE(Run(std::string("result = tostring(") + write + ")"));
            EXPECT_EQ(GlobalString("result"), "false");
            EXPECT_EQ(SlotFile(0), before);
            EXPECT_FALSE(folder.Exists("DATA/Saves/save0.sav.partial"));
        }
    }
    // None clears the plan, so the next save must succeed and differ from before.
    platform::PlanReplaceFailure(platform::ReplaceStage::None);
    // Once the writer works again, so does the save.
    ASSERT_TRUE(Run("result = tostring(SaveGame())"));
    EXPECT_EQ(GlobalString("result"), "true");
    EXPECT_NE(SlotFile(0), before);

    ScratchFolder blocked;
    // A file stands where the saves folder would be. All three writes return false, and that file
    // keeps its text.
    blocked.Write("DATA/Saves", "a file where the folder should be");
    blocked.UseAsDataRoot();
    ASSERT_TRUE(Run("saved = tostring(SaveGame()); player = tostring(NewPlayer('Cy'));"
                    "deleted = tostring(DeleteSave('save2.sav'))"));
    EXPECT_EQ(GlobalString("saved"), "false");
    EXPECT_EQ(GlobalString("player"), "false");
    EXPECT_EQ(GlobalString("deleted"), "false");
    EXPECT_EQ(blocked.Read("DATA/Saves"), "a file where the folder should be");
}

TEST_F(SaveBindingsTest, WithoutGameDataTheFunctionsLogAndDoNothing)
{
    // With the game data import null, each binding logs and returns, and no save file appears.
    ImportOverride<&ScriptImports::gameData> noGameData(nullptr);
    ASSERT_TRUE(Run("SaveGame(); LoadGame('save0.sav'); NewPlayer('x'); SetProfileName('y')"));
    EXPECT_FALSE(folder.Exists("DATA/Saves/save0.sav"));
    EXPECT_TRUE(log.Contains("SaveGame: there is no game data")) << log.Text();
}
