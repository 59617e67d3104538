#pragma once

#include <cstdint>
#include <string>

struct GameSettings;
class CPGameData;

// What a player sets on the Options screen and expects to find again at
// the next start: the sound and music volumes, the mouse and the
// difficulty. They are kept in config.cfg beside the launcher's settings,
// one "key = value" line each.
struct KeptOptions {
    float soundVolume = 0.0f;
    float musicVolume = 0.0f;
    float mouse = 0.0f;
    std::int32_t difficulty = 0;

    bool operator==(const KeptOptions& other) const;
    bool operator!=(const KeptOptions& other) const { return !(*this == other); }
};

// The options as the game holds them now.
KeptOptions CurrentOptions(const GameSettings& settings);

// Reads the kept options of a settings file over `options`: a key the file
// does not hold, or holds with a value that is no number in range, leaves
// its option as it was. False when the file cannot be read.
bool ReadKeptOptions(const std::string& path, KeptOptions& options);

// Puts the options in play: the volumes reach the sounds and the music now
// playing, the difficulty the game data's coefficients.
void ApplyOptions(const KeptOptions& options, CPGameData* data);

// Writes the options into the settings file `fileName` (a data file name),
// keeping every other line the file holds. False, with a line in the log,
// when it cannot be written.
bool WriteKeptOptions(const std::string& fileName, const KeptOptions& options);
