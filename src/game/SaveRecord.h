#pragma once

#include <string>

#include "game/GameData.h"

class CPFileReader;

// One save file as read, kept apart from the game data until all of it
// has been read and found sound, so a broken file changes nothing.
struct CPSaveRecord {
    std::string profileName;
    std::string playerName;
    std::int32_t racesPassed = 0;
    std::int32_t points = 0;
    // An entry stored without samples has no name either: on load it keeps
    // the name and run the game data holds.
    std::array<CPProgressEntry, CPGameData::kProgressEntryCount> progress;

    // Reads the whole save from the reader's cursor. False when a field is
    // cut short, a length or count reaches past the end of the file or is
    // negative, a best time is no finite number, or bytes follow the last
    // entry; `problem` then says which field and what was wrong.
    bool Read(CPFileReader& reader, std::string& problem);
};
