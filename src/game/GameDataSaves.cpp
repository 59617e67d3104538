/*
 * Writes and reads the game's save files in the saves folder, and chooses which slot a save goes
 * to. WriteSave lays out each file as two strings (profile name, player name), a 16-byte local
 * time, races passed, points, and then one block per progress entry. ReadSlotTime reads only the
 * first three of these, to date a slot. LoadSave hands the whole file to CPSaveRecord and copies
 * the fields into the game data only when the record reads in full. SaveGame keeps the slot last
 * loaded or chosen; without one it takes the first free slot, or else the slot saved earliest.
 */
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/Log.h"
#include "game/GameData.h"
#include "game/SaveRecord.h"
#include "platform/LocalTime.h"

namespace {

const char* const kSavesFolder = "DATA\\Saves\\";
// Eight 16-bit fields, two bytes each.
constexpr std::size_t kTimeBytes = 16;

void WriteTime(CPFileWriter& writer, const platform::LocalDateTime& time)
{
    // The field order here and the order ReadTime assigns them must stay the same, or a loaded
    // time comes back with its fields swapped.
    const std::uint16_t fields[8] = {time.year, time.month,  time.dayOfWeek, time.day,
                                     time.hour, time.minute, time.second,    time.milliseconds};
    std::uint8_t bytes[kTimeBytes];
    for (int i = 0; i < 8; ++i) {
        // Low byte first, whatever the machine's byte order: a field of 258 (0x0102) is written as
        // 0x02 and then 0x01.
        bytes[2 * i] = static_cast<std::uint8_t>(fields[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(fields[i] >> 8);
    }
    writer.WriteBytes(bytes, static_cast<std::int32_t>(kTimeBytes));
}

platform::LocalDateTime ReadTime(CPFileReader& reader)
{
    std::uint8_t bytes[kTimeBytes];
    // ReadTime does not check for a short read; ReadSlotTime asks the reader afterwards with
    // HasReadError.
    reader.ReadBytes(bytes, kTimeBytes);
    std::uint16_t fields[8];
    for (int i = 0; i < 8; ++i)
        fields[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    platform::LocalDateTime time;
    time.year = fields[0];
    time.month = fields[1];
    time.dayOfWeek = fields[2];
    time.day = fields[3];
    time.hour = fields[4];
    time.minute = fields[5];
    time.second = fields[6];
    time.milliseconds = fields[7];
    return time;
}

// Year to second, the first difference deciding; the day of the week and
// the milliseconds take no part.
bool IsEarlier(const platform::LocalDateTime& a, const platform::LocalDateTime& b)
{
    const std::uint16_t left[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const std::uint16_t right[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    for (int i = 0; i < 6; ++i) {
        if (left[i] != right[i])
            return left[i] < right[i];
    }
    // Equal times are not earlier, so in SaveGame the lower slot wins a tie.
    return false;
}

// The time a slot was saved at; false when the slot is free (no file, or
// an empty one). A file too short to hold its time still takes the slot,
// with the time all zeros: it is the first to be written over.
bool ReadSlotTime(std::int32_t slot, platform::LocalDateTime& time)
{
    const std::string fileName = CPGameData::SaveFileName(slot);
    // A free slot has no file: nothing to report.
    CPFileReader reader(kSavesFolder + fileName, false);
    // A missing file and a zero-length file both count as a free slot.
    if (reader.LoadIfPresent() != S_OK || reader.GetDataSize() == 0)
        return false;
    // The profile and player names come before the time and are only skipped here.
    reader.ReadString();
    reader.ReadString();
    time = ReadTime(reader);
    if (reader.HasReadError()) {
        time = platform::LocalDateTime();
        LogLine("Save game: " + fileName + " ends before its time of saving; it counts as the oldest save");
    }
    return true;
}

// The slot a save file's name stands for: the number after its first four
// characters, or -1 when that is no slot number.
std::int32_t SlotOfFileName(const std::string& fileName)
{
    // For "save7.sav", index 4 is '7' and strtol stops at '.', giving 7. The digit check keeps
    // strtol from accepting a leading space or sign. "sav" and "saveX.sav" give -1.
    if (fileName.size() <= 4 || !std::isdigit(static_cast<unsigned char>(fileName[4])))
        return -1;
    const long number = std::strtol(fileName.c_str() + 4, nullptr, 10);
    // Only 0 to kSaveSlotCount - 1 are slots.
    if (number < 0 || number >= CPGameData::kSaveSlotCount)
        return -1;
    return static_cast<std::int32_t>(number);
}

} // namespace

bool CPGameData::IsSaveFileName(const std::string& fileName)
{
    // Refuses any name with a slash or backslash, and the names "." and "..". What is left, joined
    // to kSavesFolder, names a file directly in that folder.
    return !fileName.empty() && fileName.find_first_of("\\/") == std::string::npos && fileName != "." &&
           fileName != "..";
}

std::string CPGameData::SaveFileName(std::int32_t slot)
{
    char name[32];
    // Slot 3 gives "save3.sav", which SlotOfFileName reads back as 3.
    std::snprintf(name, sizeof name, "save%d.sav", static_cast<int>(slot));
    return name;
}

bool CPGameData::WriteSave(const std::string& fileName) const
{
    if (!IsSaveFileName(fileName)) {
        LogLine("Save game: refused the file name \"" + fileName + "\"");
        return false;
    }
    CPFileWriter writer(kSavesFolder + fileName, false);
    writer.WriteString(profileName);
    writer.WriteString(playerName);
    WriteTime(writer, platform::GetLocalDateTime());
    writer.WriteInt(racesPassed);
    writer.WriteInt(points);
    // Each entry writes its best time, state and sample count. Its name and raw sample bytes
    // follow only when the count is non-zero, matching LoadSave, which takes name and samples only
    // from entries that have samples.
    for (const CPProgressEntry& entry : progress) {
        writer.WriteFloat(entry.bestTime);
        writer.WriteInt(entry.state);
        writer.WriteInt(static_cast<std::int32_t>(entry.samples.size()));
        if (entry.samples.empty())
            continue;
        writer.WriteString(entry.name);
        for (const CPProgressEntry::Sample& sample : entry.samples)
            writer.WriteBytes(sample.data(), static_cast<std::int32_t>(sample.size()));
    }
    // Nothing reaches the disk until Save, and its result is the method's result.
    return writer.Save() == S_OK;
}

bool CPGameData::SaveGame()
{
    // A slot already held is written over without looking at its time.
    if (saveSlot >= 0 && saveSlot < kSaveSlotCount)
        return WriteSave(SaveFileName(saveSlot));

    platform::LocalDateTime oldest;
    std::int32_t candidate = -1;
    // With slots 0 and 1 taken and 2 free, slot 2 is chosen at once. With every slot taken, the
    // loop ends holding the earliest one.
    for (std::int32_t slot = 0; slot < kSaveSlotCount; ++slot) {
        platform::LocalDateTime time;
        if (!ReadSlotTime(slot, time)) {
            saveSlot = slot;
            return WriteSave(SaveFileName(slot));
        }
        // The first slot read is taken as the starting candidate, since oldest has no value yet.
        if (candidate < 0 || IsEarlier(time, oldest)) {
            oldest = time;
            candidate = slot;
        }
    }
    saveSlot = candidate;
    return WriteSave(SaveFileName(candidate));
}

bool CPGameData::LoadSave(const std::string& fileName)
{
    if (!IsSaveFileName(fileName)) {
        LogLine("Load game: refused the file name \"" + fileName + "\"");
        return false;
    }
    CPFileReader reader(kSavesFolder + fileName, false);
    if (reader.Load() != S_OK)
        return false;
    CPSaveRecord record;
    std::string problem;
    // The record is read in full before anything is applied, so on failure the game data is left
    // untouched.
    if (!record.Read(reader, problem)) {
        LogLine("Load game: refused " + fileName + ", nothing of it was loaded: " + problem);
        return false;
    }

    SetProfile(record.profileName);
    // A name that is no slot number leaves saveSlot at -1, so the next SaveGame chooses a slot
    // afresh.
    saveSlot = SlotOfFileName(fileName);
    if (saveSlot < 0)
        LogLine("Load game: " + fileName + " names no save slot; the next save chooses one");
    playerName = std::move(record.playerName);
    racesPassed = record.racesPassed;
    points = record.points;
    // record.progress is indexed by the game data's own entry count, so the record must hold at
    // least that many entries.
    for (std::size_t i = 0; i < progress.size(); ++i) {
        CPProgressEntry& entry = progress[i];
        CPProgressEntry& read = record.progress[i];
        entry.bestTime = read.bestTime;
        entry.state = read.state;
        // An entry read without samples keeps its current name and samples.
        if (read.samples.empty())
            continue;
        entry.name = std::move(read.name);
        entry.samples = std::move(read.samples);
    }
    return true;
}
