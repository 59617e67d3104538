// The games the README plays, in the game host with the headless graphics
// device that records every draw: the player's car with the autopilot, its
// trigger pulled as the recorded input pulls it, seven opponents, the
// scripts, the HUD and the race watch.
//   BM_SampleRace: one iteration is the README's one race
//                  (scripts/sample-race.input, seed 1), from the start to
//                  the race watch's end; the menu's frames before Start and
//                  the loading are left out. Its table of places must be
//                  the README's, or the benchmark fails. Read the counters:
//                    cpu_ms_per_race_s  CPU milliseconds per race second
//                    race_s             race seconds of one race
//                    allocs_per_frame   heap allocations per frame of the
//                                       engine and the game, all the race's
//                                       frames, but for those of the save
//                                       at the race's end
//                    race_end_save_allocs  those of the save, per race: the
//                                       scripts' SaveScore and SaveGame at
//                                       the finish write the best times and
//                                       the profile and read the save slots
//                                       back, file work counted apart
//                    physics_lib_allocs_per_frame  of all the frames'
//                                       allocations, the blocks the physics
//                                       library took
//                    script_allocs_per_frame  and of the scripts'
//                                       interpreter
//                    peak_rss_MB        the process's peak resident size
//   BM_WholeGame:  one iteration is the README's whole game
//                  (scripts/sample-game.input): menus, shop, two races,
//                  results, Exit. Counters: cpu_ms_per_game_s, game_s,
//                  peak_rss_MB (run it alone for the game's own peak).
//   BM_TenRaces:   ten README races one after the other in one process,
//                  each in a fresh host. Counters: first_race_rss_MB (the
//                  resident size after the first), tenth_race_rss_MB and
//                  growth_MB between them, live_heap_growth_MB (of the
//                  allocator's own count) and peak_rss_MB.
//   BM_LevelLoad:  one iteration loads and starts level1 in a fresh host.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include "HeapCount.h"
#include "app/GameHost.h"
#include "app/RaceWatch.h"
#include "core/ObjectRegistry.h"
#include "core/Singletons.h"
#include "platform/Dialog.h"
#include "game/Level.h"
#include "script/ScriptHost.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFramesPerSecond = 60;

// A copy of the sample data, as the race's end saves a profile into it.
class DataCopy {
  public:
    DataCopy() : m_path(fs::temp_directory_path() / ("racebench-" + std::to_string(::getpid())))
    {
        fs::remove_all(m_path);
        fs::copy(fs::path(RS_SOURCE_DIR) / "data" / "sample", m_path, fs::copy_options::recursive);
    }
    ~DataCopy()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    std::string Path() const { return m_path.string(); }

  private:
    fs::path m_path;
};

std::string Recording(const char* name) { return std::string(RS_SOURCE_DIR) + "/scripts/" + name; }

// A host that runs one frame a Run: each Run plays the recorded input's
// frame, steers the player with the autopilot and follows the race, as the
// game's own loop does. Without a recording, the menu waits.
std::unique_ptr<GameHost> MakeHost(const DataCopy& data, const char* recording = nullptr,
                                   bool wholeGame = false)
{
    GameHost::Options options;
    options.frames = 1;
    options.dataRoot = data.Path();
    options.autopilot = true;
    options.wholeGame = wholeGame;
    std::string error;
    if (recording && !options.input.Load(Recording(recording), error))
        return nullptr;
    return std::make_unique<GameHost>(options);
}

// The bindings the scripts save with when the race ends.
constexpr const char* kRaceEndSaves[] = {"SaveScore", "SaveGame"};

// The menu's frames before the recording clicks Start, at most.
constexpr int kMaxMenuFrames = 60 * kFramesPerSecond;

// The README's race up to its first frame: the recording clicks Start on
// the menu and the scripts load level1 and start the race.
std::unique_ptr<GameHost> RaceOn(const DataCopy& data)
{
    std::unique_ptr<GameHost> host = MakeHost(data, "sample-race.input");
    if (!host)
        return nullptr;
    lua_State* scripts = host->GetScriptHost().GetState();
    heapcount::CountScriptAllocations(scripts);
    // A script without them saves nothing at the finish: then there is
    // nothing to count apart.
    for (const char* save : kRaceEndSaves)
        heapcount::CountCallsApart(scripts, save);
    for (int frame = 0; frame < kMaxMenuFrames && !host->GetRaceWatch().IsWatching(); ++frame)
        host->Run();
    return host;
}

// A race that has not ended after this long has stopped moving.
constexpr int kMaxRaceFrames = 30 * 60 * kFramesPerSecond;

double PeakRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Runs the race to its end; the frames it took, or -1 if it never ended.
int RaceToTheEnd(GameHost& host)
{
    int frames = 0;
    while (!host.GetRaceWatch().IsOver()) {
        if (frames == kMaxRaceFrames)
            return -1;
        host.Run();
        ++frames;
    }
    return frames;
}

// The table of places the README prints for its one race, read from the
// README itself: the benchmark must time that race and no other.
std::string ReadmeRaceTable()
{
    std::ifstream readme(std::string(RS_SOURCE_DIR) + "/README.md");
    std::string line;
    while (std::getline(readme, line) && line != "## One race") {
    }
    while (std::getline(readme, line) && line.rfind("```", 0) != 0) {
    }
    std::string table;
    while (std::getline(readme, line) && !line.empty() && line.rfind("```", 0) != 0)
        table += line + "\n";
    return table;
}

// Whether the race that ended is the README's; the reason in *why if not.
bool IsReadmeRace(const GameHost& host, std::string* why)
{
    static const std::string expected = ReadmeRaceTable();
    const std::string table = host.GetRaceWatch().FormatTable();
    if (expected.empty() || table.find(expected) == std::string::npos) {
        *why = "the race is not the README's one race:\n" + table + "\nthe README's:\n" + expected;
        return false;
    }
    return true;
}

void BM_SampleRace(benchmark::State& state)
{
    DataCopy data;
    std::int64_t frames = 0;
    std::int64_t allocations = 0;
    std::int64_t scriptAllocations = 0;
    std::int64_t physicsAllocations = 0;
    std::int64_t saveAllocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<GameHost> host = RaceOn(data);
        if (!host || !host->GetLevel()) {
            state.SkipWithError("the sample race did not start");
            break;
        }
        const std::int64_t allocationsBefore = heapcount::EngineAllocations();
        const std::int64_t scriptAllocationsBefore = heapcount::ScriptAllocations();
        const std::int64_t physicsAllocationsBefore = heapcount::PhysicsLibraryAllocations();
        const std::int64_t saveAllocationsBefore = heapcount::CallsApartAllocations();
        state.ResumeTiming();
        const int raceFrames = RaceToTheEnd(*host);
        state.PauseTiming();
        allocations += heapcount::EngineAllocations() - allocationsBefore;
        scriptAllocations += heapcount::ScriptAllocations() - scriptAllocationsBefore;
        physicsAllocations += heapcount::PhysicsLibraryAllocations() - physicsAllocationsBefore;
        saveAllocations += heapcount::CallsApartAllocations() - saveAllocationsBefore;
        if (raceFrames < 0) {
            state.SkipWithError("the sample race did not end");
            break;
        }
        std::string why;
        if (!IsReadmeRace(*host, &why)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            state.SkipWithError("the race played is not the README's");
            break;
        }
        frames += raceFrames;
        host.reset();
        state.ResumeTiming();
    }
    if (state.error_occurred() || frames == 0)
        return;
    const double raceSeconds = static_cast<double>(frames) / kFramesPerSecond;
    // A rate is divided by the CPU seconds the iterations took; inverted,
    // it is CPU seconds per race second, and race seconds in thousands
    // make that milliseconds.
    state.counters["cpu_ms_per_race_s"] =
        benchmark::Counter(raceSeconds / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["race_s"] = raceSeconds / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations - saveAllocations) / static_cast<double>(frames);
    state.counters["race_end_save_allocs"] =
        static_cast<double>(saveAllocations) / static_cast<double>(state.iterations());
    state.counters["physics_lib_allocs_per_frame"] =
        static_cast<double>(physicsAllocations) / static_cast<double>(frames);
    state.counters["script_allocs_per_frame"] =
        static_cast<double>(scriptAllocations) / static_cast<double>(frames);
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
}
BENCHMARK(BM_SampleRace)->Unit(benchmark::kMillisecond);

// The resident size now, in megabytes.
double RssMegabytes()
{
    long pages = 0;
    long resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0.0;
    const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
    std::fclose(statm);
    return read ? static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
                      (1024.0 * 1024.0)
                : 0.0;
}

// The bytes the allocator has handed out and not had back.
std::int64_t LiveHeapBytes() { return static_cast<std::int64_t>(mallinfo2().uordblks); }

// The whole game as the README plays it, to the menu's Exit.
constexpr int kMaxGameFrames = GameHost::kGameFrames;

void BM_WholeGame(benchmark::State& state)
{
    DataCopy data;
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<GameHost> host = MakeHost(data, "sample-game.input", true);
        if (!host) {
            state.SkipWithError("scripts/sample-game.input does not load");
            break;
        }
        state.ResumeTiming();
        int frame = 0;
        while (!host->IsQuitAsked() && frame < kMaxGameFrames) {
            host->Run();
            ++frame;
        }
        state.PauseTiming();
        if (!host->IsQuitAsked()) {
            state.SkipWithError("the whole game did not reach its Exit");
            break;
        }
        frames += frame;
        host.reset();
        platform::ClearPostedQuit();
        state.ResumeTiming();
    }
    if (state.error_occurred() || frames == 0)
        return;
    const double gameSeconds = static_cast<double>(frames) / kFramesPerSecond;
    state.counters["cpu_ms_per_game_s"] =
        benchmark::Counter(gameSeconds / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
}
BENCHMARK(BM_WholeGame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TenRaces(benchmark::State& state)
{
    constexpr int kRaces = 10;
    DataCopy data;
    double first = 0.0;
    double tenth = 0.0;
    double firstPeak = 0.0;
    std::int64_t firstLive = 0;
    std::int64_t tenthLive = 0;
    for (auto _ : state) {
        for (int race = 0; race < kRaces; ++race) {
            std::unique_ptr<GameHost> host = RaceOn(data);
            if (!host || !host->GetLevel() || RaceToTheEnd(*host) < 0) {
                state.SkipWithError("a race did not start or did not end");
                return;
            }
            host.reset();
            if (race == 0) {
                first = RssMegabytes();
                firstPeak = PeakRssMegabytes();
                firstLive = LiveHeapBytes();
            }
        }
        tenth = RssMegabytes();
        tenthLive = LiveHeapBytes();
    }
    state.counters["first_race_rss_MB"] = first;
    state.counters["tenth_race_rss_MB"] = tenth;
    state.counters["growth_MB"] = tenth - first;
    state.counters["live_heap_growth_MB"] = static_cast<double>(tenthLive - firstLive) / (1024.0 * 1024.0);
    state.counters["first_race_peak_MB"] = firstPeak;
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
    state.counters["peak_growth_MB"] = PeakRssMegabytes() - firstPeak;
}
BENCHMARK(BM_TenRaces)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LevelLoad(benchmark::State& state)
{
    DataCopy data;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<GameHost> host = MakeHost(data);
        state.ResumeTiming();
        const bool started = host->StartLevel("level1");
        state.PauseTiming();
        if (!started) {
            state.SkipWithError("level1 does not load");
            break;
        }
        host.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

} // namespace
