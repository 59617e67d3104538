// The memory of ten of the README's races played one after the other in one
// process, each in a fresh game host, as a player's session plays race
// after race: what the allocator holds must not grow with them.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include "app/GameHost.h"
#include "app/RaceWatch.h"
#include "support/ScratchFolder.h"
#include "support/SourcePaths.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRaces = 10;
constexpr int kMostMenuFrames = 60 * 60;
constexpr int kMostRaceFrames = 30 * 60 * 60;
constexpr double kMegabyte = 1024.0 * 1024.0;

// The resident size of the process now.
double ResidentMegabytes()
{
    long pages = 0;
    long resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0.0;
    const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
    std::fclose(statm);
    return read ? static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / kMegabyte
                : 0.0;
}

// The bytes the allocator has handed out and not had back, mapped apart
// or not.
double HeapInUseMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / kMegabyte;
}

struct RaceMemory {
    double residentAtStart = 0.0; // the level loaded, the race about to run
    double heapAfter = 0.0;       // the host gone
};

// The README's race (its recording, seed 1) from the menu's Start to the
// race's end, in a host of its own.
bool PlayRace(const ScratchFolder& data, RaceMemory& memory)
{
    GameHost::Options options;
    options.frames = 1;
    options.dataRoot = data.GetPath();
    options.autopilot = true;
    std::string error;
    if (!options.input.Load(std::string(RS_SOURCE_DIR) + "/scripts/sample-race.input", error)) {
        ADD_FAILURE() << error;
        return false;
    }
    auto host = std::make_unique<GameHost>(options);
    for (int frame = 0; frame < kMostMenuFrames && !host->GetRaceWatch().IsWatching(); ++frame)
        host->Run();
    if (!host->GetRaceWatch().IsWatching()) {
        ADD_FAILURE() << "the race did not start";
        return false;
    }
    memory.residentAtStart = ResidentMegabytes();
    for (int frame = 0; frame < kMostRaceFrames && !host->GetRaceWatch().IsOver(); ++frame)
        host->Run();
    if (!host->GetRaceWatch().IsOver()) {
        ADD_FAILURE() << "the race did not end";
        return false;
    }
    host.reset();
    memory.heapAfter = HeapInUseMegabytes();
    return true;
}

TEST(TenRacesMemory, RaceAfterRaceTheHeapAndTheResidentSizeStayWhereTheFirstRaceLeftThem)
{
#if defined(RS_SANITIZED_BUILD)
    // The sanitizer's allocator holds freed blocks in quarantine and keeps
    // its own books, so its sizes say nothing of the game's; ten races under
    // it also take many minutes.
    GTEST_SKIP() << "not measured in a sanitizer build";
#endif
    ScratchFolder data;
    fs::copy(std::string(RS_SOURCE_DIR) + "/data/sample", data.GetPath(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::vector<RaceMemory> races(kRaces);
    for (int race = 0; race < kRaces; ++race)
        ASSERT_TRUE(PlayRace(data, races[race])) << "race " << race + 1;

    // What each race leaves behind once its host is gone: the saves it
    // wrote, nothing more.
    EXPECT_LT(races.back().heapAfter - races.front().heapAfter, 0.25)
        << "the heap held " << races.front().heapAfter << " MB after the first race and "
        << races.back().heapAfter << " MB after the tenth";
    // Freed space the allocator keeps from one race serves the next: the
    // big buffers a level makes must not take up pages they never write.
    for (int race = 1; race < kRaces; ++race)
        EXPECT_LT(races[race].residentAtStart - races.front().residentAtStart, 2.0)
            << "race " << race + 1 << " started at " << races[race].residentAtStart << " MB, the first at "
            << races.front().residentAtStart << " MB";
}

} // namespace
