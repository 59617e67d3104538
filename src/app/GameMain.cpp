// The game executable that the launcher starts.
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <unistd.h>

#include "app/GameHost.h"
#include "core/SettingsFile.h"

namespace {

void PrintUsage(const char* program)
{
    std::printf(
        "Usage: %s [--frames N] [--data DIR] [--level NAME] [--seed N] [--autopilot]\n"
        "          [--input FILE] [--whole-game] [--sound] [--window] [--screenshot FILE]\n"
        "          [--max-fps N] [--no-vsync] [--size WxH] [--fullscreen] [--windowed]\n"
        "          [--quad-tree DEPTH] [--intro] [--help]\n"
        "Runs the game headless on the data folder DIR (default: the working\n"
        "directory) in frames of 1/60 s, then exits; in a window each frame\n"
        "steps as long as the last one took, so the game keeps real time. With --level it first loads\n"
        "and starts Data\\Levels\\NAME.lvl; the scripts may start one too.\n"
        "The run ends when the race is over, or after N frames (default: 300,\n"
        "or %d once a level runs; in a window, until it is quit); it then\n"
        "prints the player's laps, the places and times of every car and what\n"
        "the player's car did in combat (shots, hits, kills, wrecks, bonuses).\n"
        "  --seed N      seed of the game's random numbers (default 1)\n"
        "  --autopilot   a computer driver steers the player's car\n"
        "  --input FILE  plays keys and mouse back from FILE, one event a line:\n"
        "                FRAME move X Y | press B | release B | keydown CODE | keyup CODE\n"
        "                | resize W H (the window, in its pixels) | fullscreen (or back)\n"
        "                X Y on a 640 x 480 screen, or the size a line \"screen W H\" gives;\n"
        "                it plays alike at any screen size\n"
        "  --whole-game  the end of a race does not end the run: it goes on, race\n"
        "                after race, until the game's Exit (or N frames, default %d)\n"
        "  --sound       sounds and music are heard on the default sound output\n"
        "  --window      draws in a window and is heard; the keyboard and mouse\n"
        "                drive the game, which runs until it is quit. The screen is\n"
        "                config.cfg's (ScreenWidth, ScreenHeight, Fullscreen = 1 for\n"
        "                full screen), 640 x 480 in a window without one\n"
        "                The game opens with its intro video (any key or a click\n"
        "                skips it), unless --input plays input back\n"
        "  --intro       opens with the intro video headless and with --input too\n"
        "  --size WxH    the screen size instead, e.g. 1280x720\n"
        "  --fullscreen, --windowed  the mode instead; full screen fills the display\n"
        "                at the game's aspect, with bars where the display's differs\n"
        "  --screenshot FILE  draws in the window and writes the last frame to\n"
        "                FILE as PNG\n"
        "  --max-fps N   a window draws at most N frames a second\n"
        "  --no-vsync    a window does not wait for the display's vertical blank\n"
        "  --quad-tree DEPTH  levels draw their scenery through a quad tree of\n"
        "                that depth (1 to %d; 0: through the level's own tree),\n"
        "                over what config.cfg says\n"
        "  --weather on|off  snow falls on the circuits that have it, or not, over\n"
        "                config.cfg's Weather\n",
        program, GameHost::kRaceFrames, GameHost::kGameFrames, kMaxQuadTreeDepth);
}

bool ParseCount(const char* text, int& out)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 100000000)
        return false;
    out = static_cast<int>(value);
    return true;
}

// What the command line asks for.
struct CommandLine {
    GameHost::Options options;
    std::string level;
    std::string screenshot;
};

// Takes `arg` when it is a switch without a value; false when it is none.
bool ReadSwitch(const char* arg, GameHost::Options& options)
{
    if (std::strcmp(arg, "--whole-game") == 0) {
        options.wholeGame = true;
    } else if (std::strcmp(arg, "--sound") == 0) {
        options.sound = true;
    } else if (std::strcmp(arg, "--autopilot") == 0) {
        options.autopilot = true;
    } else if (std::strcmp(arg, "--window") == 0) {
        // A player at a window hears the game too.
        options.window = true;
        options.sound = true;
    } else if (std::strcmp(arg, "--fullscreen") == 0 || std::strcmp(arg, "--windowed") == 0) {
        options.screen.fullscreen = std::strcmp(arg, "--fullscreen") == 0 ? 1 : 0;
    } else if (std::strcmp(arg, "--no-vsync") == 0) {
        options.verticalSync = false;
    } else if (std::strcmp(arg, "--intro") == 0) {
        options.intro = true;
    } else {
        return false;
    }
    return true;
}

enum class ValueRead { NotMine, Read, Bad };

// Takes `arg` with the `value` after it when it is an option that has one;
// Bad once it has said what is wrong with the value.
ValueRead ReadNumberValue(const char* arg, const char* value, GameHost::Options& options)
{
    if (std::strcmp(arg, "--frames") == 0) {
        if (!ParseCount(value, options.frames)) {
            std::fprintf(stderr, "--frames needs a whole number of frames, not \"%s\"\n", value);
            return ValueRead::Bad;
        }
    } else if (std::strcmp(arg, "--seed") == 0) {
        int seed = 0;
        if (!ParseCount(value, seed)) {
            std::fprintf(stderr, "--seed needs a whole number, not \"%s\"\n", value);
            return ValueRead::Bad;
        }
        options.seed = static_cast<unsigned int>(seed);
    } else if (std::strcmp(arg, "--quad-tree") == 0) {
        int depth = 0;
        if (!ParseCount(value, depth) || depth > kMaxQuadTreeDepth) {
            std::fprintf(stderr, "--quad-tree needs a depth from 0 to %d, not \"%s\"\n", kMaxQuadTreeDepth,
                         value);
            return ValueRead::Bad;
        }
        options.quadTree = depth;
    } else if (std::strcmp(arg, "--weather") == 0) {
        if (std::strcmp(value, "on") != 0 && std::strcmp(value, "off") != 0) {
            std::fprintf(stderr, "--weather needs on or off, not \"%s\"\n", value);
            return ValueRead::Bad;
        }
        options.weather = std::strcmp(value, "on") == 0 ? 1 : 0;
    } else if (std::strcmp(arg, "--max-fps") == 0) {
        if (!ParseCount(value, options.maxFrameRate)) {
            std::fprintf(stderr, "--max-fps needs a whole number of frames a second, not \"%s\"\n", value);
            return ValueRead::Bad;
        }
    } else if (std::strcmp(arg, "--size") == 0) {
        if (!ParseScreenSize(value, &options.screen.width, &options.screen.height)) {
            std::fprintf(stderr, "--size needs WIDTHxHEIGHT from %dx%d to %dx%d, not \"%s\"\n",
                         kMinScreenWidth, kMinScreenHeight, kMaxScreenWidth, kMaxScreenHeight, value);
            return ValueRead::Bad;
        }
    } else {
        return ValueRead::NotMine;
    }
    return ValueRead::Read;
}

// The options whose value names a file, a folder or a level.
ValueRead ReadNameValue(const char* arg, const char* value, CommandLine& line)
{
    if (std::strcmp(arg, "--data") == 0) {
        line.options.dataRoot = value;
    } else if (std::strcmp(arg, "--input") == 0) {
        std::string error;
        if (!line.options.input.Load(value, error)) {
            std::fprintf(stderr, "--input: %s\n", error.c_str());
            return ValueRead::Bad;
        }
    } else if (std::strcmp(arg, "--level") == 0) {
        line.level = value;
        if (line.level.empty()) {
            std::fprintf(stderr, "--level needs a level name\n");
            return ValueRead::Bad;
        }
    } else if (std::strcmp(arg, "--screenshot") == 0) {
        line.screenshot = value;
        line.options.window = true;
    } else {
        return ValueRead::NotMine;
    }
    return ValueRead::Read;
}

// Reads the arguments into `line`; the status to exit with when the run
// ends here (help asked for, or an argument that is wrong).
std::optional<int> ReadCommandLine(int argc, char** argv, CommandLine& line)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            PrintUsage(argv[0]);
            return 0;
        }
        if (ReadSwitch(arg, line.options))
            continue;
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        ValueRead read = ValueRead::NotMine;
        if (value != nullptr)
            read = ReadNumberValue(arg, value, line.options);
        if (value != nullptr && read == ValueRead::NotMine)
            read = ReadNameValue(arg, value, line);
        if (read == ValueRead::Bad)
            return 2;
        if (read == ValueRead::Read) {
            ++i;
            continue;
        }
        std::fprintf(stderr, "Unknown argument \"%s\"\n", arg);
        PrintUsage(argv[0]);
        return 2;
    }
    return std::nullopt;
}

// What the run ends on: its frames and draws, the last race's table and
// combat, and the screenshot asked for; the status to exit with.
int ReportRun(GameHost& host, int frames, double seconds, const std::string& screenshot)
{
    std::printf("Ran %d frames, %llu draws", frames, static_cast<unsigned long long>(host.GetDrawCount()));
    // How fast a window draws is worth knowing; headless frames are not drawn.
    if (host.HasWindow() && seconds > 0.0)
        std::printf(", %.1f frames per second", frames / seconds);
    std::printf(".\n");
    // The last race, also when the scripts have left it for the menu.
    if (host.GetRaceWatch().HasRace())
        std::printf("\n%s\n%s", host.GetRaceWatch().FormatTable().c_str(), RaceWatch::FormatCombat().c_str());
    if (!screenshot.empty()) {
        std::string error;
        if (!host.SaveScreenshot(screenshot, &error)) {
            std::fprintf(stderr, "The screenshot was not written: %s\n", error.c_str());
            return 1;
        }
        std::printf("Screenshot written to %s.\n", screenshot.c_str());
    }
    return host.GetExitStatus();
}

// Starts the game the command line asks for, runs it to its end and reports.
int RunGame(CommandLine& line)
{
    GameHost::Options& options = line.options;
    // The race's progress goes on one updating line, for a person watching.
    if (isatty(fileno(stdout)))
        options.progress = stdout;
    // The intro opens a game a player watches in a window; played-back
    // input clicks at fixed frames, which the intro would shift.
    // A recording that plays the intro asks for it (--intro).
    options.intro = options.intro || (options.window && options.input.GetEvents().empty());
    // A level named here is what the run plays; the start script may be absent.
    options.needsStartScript = line.level.empty();
    GameHost host(options);
    if (!host.GetStartupProblem().empty()) {
        std::fprintf(stderr, "%s.\n", host.GetStartupProblem().c_str());
        return 1;
    }
    if (options.window && !host.HasWindow()) {
        std::fprintf(stderr, "No window could be opened: %s\n", host.GetDeviceError().c_str());
        return 1;
    }
    if (!line.level.empty()) {
        if (!host.StartLevel(line.level)) {
            std::fprintf(stderr, "%s.\n", host.GetLevelFailure().c_str());
            return 1;
        }
        std::printf("Level \"%s\" started.\n", line.level.c_str());
    }
    const auto start = std::chrono::steady_clock::now();
    int frames = host.Run();
    // A level the scripts could not load ended the run.
    if (!host.GetLevelFailure().empty()) {
        std::fprintf(stderr, "%s.\n", host.GetLevelFailure().c_str());
        return 1;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    return ReportRun(host, frames, seconds.count(), line.screenshot);
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    CommandLine line;
    if (std::optional<int> status = ReadCommandLine(argc, argv, line))
        return *status;
    return RunGame(line);
}
