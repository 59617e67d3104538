/*
 * Moves the player's kept options (two volumes, the mouse value and the difficulty) between a
 * settings file, a KeptOptions value and the running game. ReadKeptOptions lays the file's "key =
 * value" lines over the options it is given. ParseShare and an exact "0"/"1" test refuse bad
 * values and log a line, leaving the option as it was. CurrentOptions copies from GameSettings,
 * and ApplyOptions pushes values to the sound manager, the settings and optionally the game data.
 * WriteKeptOptions writes them back as text that ParseShare reads.
 */
#include "app/KeptOptions.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>
#include <utility>

#include "Sound/SoundManager.h"
#include "core/GameSettings.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/StringUtils.h"
#include "game/GameData.h"

namespace {

const char* const kSoundKey = "SoundVolume";
const char* const kMusicKey = "MusicVolume";
const char* const kMouseKey = "Mouse";
const char* const kDifficultyKey = "Difficulty";

// A share from 0 to 1, read in the "C" form whatever the locale.
bool ParseShare(const std::string& text, float* share)
{
    float value = 0.0f;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars reads only the "C" form, and the whole text must be used: "0,5" stops at the
    // comma and is refused. The negated range test also refuses NaN.
    if (error != std::errc() || stop != end || !(value >= 0.0f && value <= 1.0f))
        return false;
    *share = value;
    return true;
}

std::string ShareText(float share)
{
    char text[32];
    // Plain to_chars gives the shortest text that reads back to the same float, so 0.5 is written
    // as "0.5" and reads back exactly.
    const auto result = std::to_chars(text, text + sizeof text, share);
    return std::string(text, result.ptr);
}

} // namespace

bool KeptOptions::operator==(const KeptOptions& other) const
{
    // Floats are compared exactly, so 0.5 and 0.50001 differ.
    return soundVolume == other.soundVolume && musicVolume == other.musicVolume && mouse == other.mouse &&
           difficulty == other.difficulty;
}

KeptOptions CurrentOptions(const GameSettings& settings)
{
    KeptOptions options;
    options.soundVolume = settings.soundVolume;
    options.musicVolume = settings.musicVolume;
    options.mouse = settings.mouse;
    // Any nonzero difficulty becomes 1: a value of 2 is kept as 1.
    options.difficulty = settings.difficulty != 0 ? 1 : 0;
    return options;
}

bool ReadKeptOptions(const std::string& path, KeptOptions& options)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::pair<const char*, float*> shares[] = {
        {kSoundKey, &options.soundVolume}, {kMusicKey, &options.musicVolume}, {kMouseKey, &options.mouse}};
    std::string line;
    while (std::getline(file, line)) {
        std::string key, value;
        if (!SplitKeyValue(line, key, value))
            continue;
        bool refused = false;
        // A line whose key is none of the four is passed over without a log line.
        for (const auto& [name, share] : shares)
            if (key == name)
                refused = !ParseShare(value, share);
        if (key == kDifficultyKey) {
            // Only the exact texts "0" and "1" are taken; "2" or "yes" is refused and logged.
            refused = value != "0" && value != "1";
            if (!refused)
                options.difficulty = value == "1" ? 1 : 0;
        }
        if (refused)
            LogLine(path + ": \"" + key + " = " + value +
                    "\" is not a setting the game takes; it stays as it was");
    }
    // True once the file opens, even if every line was refused.
    return true;
}

void ApplyOptions(const KeptOptions& options, CPGameData* data)
{
    SetGlobalSoundVolume(options.soundVolume);
    SetGlobalMusicVolume(options.musicVolume);
    GameSettings& settings = GetGameSettings();
    settings.mouse = options.mouse;
    settings.difficulty = options.difficulty;
    // With no game data only the volumes and settings change. The flag is set before
    // LoadDifficulty so that the reload runs with the new difficulty.
    if (data) {
        data->difficult = options.difficulty != 0;
        data->LoadDifficulty();
    }
}

bool WriteKeptOptions(const std::string& fileName, const KeptOptions& options)
{
    CPSettings store;
    store.SetValue(kSoundKey, std::make_unique<CPTextSetting>(ShareText(options.soundVolume)));
    store.SetValue(kMusicKey, std::make_unique<CPTextSetting>(ShareText(options.musicVolume)));
    store.SetValue(kMouseKey, std::make_unique<CPTextSetting>(ShareText(options.mouse)));
    store.SetValue(kDifficultyKey, std::make_unique<CPTextSetting>(std::to_string(options.difficulty)));
    // Succeeded turns the store's result into a plain true or false.
    return Succeeded(store.UpdateSettingsFile(fileName));
}
