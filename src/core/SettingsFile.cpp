/*
 * Reads a settings file of "key = number" lines into a GameSettings and an optional fullscreen
 * value, and checks screen sizes and quad tree depths against the limits the header declares.
 * ReadValues parses the whole file into a map once. Take then copies a value into its variable
 * only when the key is present, so absent keys keep the current settings. The screen size and the
 * depth are gathered into locals and written only after their checks pass; a refused value is
 * logged instead. ParseScreenSize reuses the same number parse and size check for "1280x720" text.
 */
#include "core/SettingsFile.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>

#include "core/GameSettings.h"
#include "core/Log.h"
#include "core/StringUtils.h"

const char* const kScreenWidthKey = "ScreenWidth";
const char* const kScreenHeightKey = "ScreenHeight";
const char* const kFullscreenKey = "Fullscreen";
const char* const kQuadTreeKey = "QuadTree";

namespace {

// The whole text must be one base-10 number. Trailing characters, an overflow flagged through
// errno, or a value outside -2147483647..2147483647 give false and leave *value as it was. So "12
// " fails, while strtol skips leading space and " 12" gives 12.
bool ParseWhole(const std::string& text, std::int32_t* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol sets errno only on failure, so a stale value left from earlier would refuse a good
    // number.
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || parsed < -2147483647L || parsed > 2147483647L)
        return false;
    *value = static_cast<std::int32_t>(parsed);
    return true;
}

// The whole-number values of the file by key; lines that are not
// "key = number" are left out.
std::map<std::string, std::int32_t> ReadValues(std::ifstream& file)
{
    std::map<std::string, std::int32_t> values;
    std::string line;
    while (std::getline(file, line)) {
        std::string key, text;
        std::int32_t value = 0;
        // Lines that SplitKeyValue rejects, or that have an empty key or a non-numeric value, are
        // skipped; a key given twice keeps its last value.
        if (SplitKeyValue(line, key, text) && !key.empty() && ParseWhole(text, &value))
            values[key] = value;
    }
    return values;
}

void Take(const std::map<std::string, std::int32_t>& values, const char* key, std::int32_t& variable)
{
    auto found = values.find(key);
    if (found != values.end())
        variable = found->second;
}

} // namespace

bool IsScreenSizeAllowed(std::int32_t width, std::int32_t height)
{
    return width >= kMinScreenWidth && width <= kMaxScreenWidth && height >= kMinScreenHeight &&
           height <= kMaxScreenHeight;
}

bool SetQuadTreeDepth(GameSettings& settings, std::int32_t depth)
{
    if (depth < 0 || depth > kMaxQuadTreeDepth)
        return false;
    settings.quadTree = depth;
    return true;
}

bool ReadSettingsFile(const std::string& path, GameSettings& settings, std::int32_t* fullscreen)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::map<std::string, std::int32_t> values = ReadValues(file);
    // Both sides start from the current size, so a file naming only the width is checked against
    // the old height: a width of 100 fails the 320 minimum and both sides stay.
    std::int32_t width = settings.screenWidth, height = settings.screenHeight;
    Take(values, kScreenWidthKey, width);
    Take(values, kScreenHeightKey, height);
    if (IsScreenSizeAllowed(width, height)) {
        settings.screenWidth = width;
        settings.screenHeight = height;
    } else {
        LogLine(path + ": the screen size " + std::to_string(width) + " x " + std::to_string(height) +
                " is not one the game can draw; it stays " + std::to_string(settings.screenWidth) + " x " +
                std::to_string(settings.screenHeight));
    }
    Take(values, "Bloom", settings.bloom);
    Take(values, "MotionBlur", settings.motionBlur);
    Take(values, "LensFlare", settings.lensFlare);
    Take(values, "Smoke", settings.smoke);
    // Off, the circuits' snow stays away.
    Take(values, "Weather", settings.weather);
    // A depth of 9 is above kMaxQuadTreeDepth (8), so SetQuadTreeDepth refuses it and the log line
    // shows the old depth, which stays.
    std::int32_t depth = settings.quadTree;
    Take(values, kQuadTreeKey, depth);
    if (!SetQuadTreeDepth(settings, depth))
        LogLine(path + ": a quad tree " + std::to_string(depth) +
                " levels deep is not one the game builds (0 to " + std::to_string(kMaxQuadTreeDepth) +
                "); it stays " + std::to_string(settings.quadTree));
    // No range check here: any whole number reaches *fullscreen.
    if (fullscreen)
        Take(values, kFullscreenKey, *fullscreen);
    return true;
}

bool ParseScreenSize(const std::string& text, std::int32_t* width, std::int32_t* height)
{
    // The split is at the first lowercase 'x', so "1280X720" fails, and so does "1280 x 720",
    // whose "1280 " has a trailing space; width and height are written only when both parse and
    // the size is allowed.
    const std::size_t cross = text.find('x');
    std::int32_t w = 0, h = 0;
    if (cross == std::string::npos || !ParseWhole(text.substr(0, cross), &w) ||
        !ParseWhole(text.substr(cross + 1), &h) || !IsScreenSizeAllowed(w, h))
        return false;
    *width = w;
    *height = h;
    return true;
}
