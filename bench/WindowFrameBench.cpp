// Frames drawn in a 1280x720 window through OpenGL (on Mesa's software
// renderer where there is no GPU): the test level, and the sample race with
// where its frames' time goes and how many draws a frame makes. Skips where
// no window can be opened.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/GameHost.h"
#include "app/RaceWatch.h"
#include "core/GameSettings.h"
#include "Render/PRender.h"
#include "platform/Dialog.h"
#if RS_HAVE_WINDOW
#include "platform/gl/GlGraphicsDevice.h"
#endif

namespace {

// A folder of this run's own for the copied data, so two runs at once
// (two checkouts benchmarking side by side) never delete each other's.
std::filesystem::path MakeRunFolder(const char* name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

// Copies `from` into a fresh folder of this run; empty when that fails.
std::filesystem::path CopyToRunFolder(const char* from, const char* name)
{
    const std::filesystem::path folder = MakeRunFolder(name);
    if (folder.empty())
        return {};
    std::error_code error;
    std::filesystem::copy(from, folder, std::filesystem::copy_options::recursive, error);
    if (error) {
        std::filesystem::remove_all(folder, error);
        return {};
    }
    return folder;
}

void PreferOffscreenVideo()
{
    const char* display = std::getenv("DISPLAY");
    if ((!display || !*display) && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

void BM_WindowFrame1280x720(benchmark::State& state)
{
    PreferOffscreenVideo();
    const std::filesystem::path data = CopyToRunFolder(RS_FIXTURES_DIR "/level", "rs-window-bench");
    if (data.empty()) {
        state.SkipWithError("cannot copy the level to a folder of this run");
        return;
    }
    GameHost::Options options;
    options.dataRoot = data.string();
    options.window = true;
    options.screen.width = 1280;
    options.screen.height = 720;
    auto host = std::make_unique<GameHost>(options);
    if (!host->HasWindow() || !host->StartLevel("sample")) {
        state.SkipWithError("no window or no level");
        host.reset();
        std::filesystem::remove_all(data);
        return;
    }
    for (auto _ : state)
        host->RunFrame();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    host.reset();
    platform::ClearPostedQuit();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_WindowFrame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

#if RS_HAVE_WINDOW
// The menu's frames before the recording's click has started the race, at
// most.
constexpr int kMaxMenuFrames = 600;

// The sample race as a player sees it, the computer driving: the README's
// race, started from the main menu by its recording's click (a level
// started by hand would leave the scripts in their menu, drawn over the
// race, and no display); frames a second; the milliseconds a frame spends
// handing draws to the driver ("draw_ms"), waiting for the driver to
// finish them ("finish_ms"), showing the frame ("present_ms") and in the
// game itself, its tasks, scripts and scene ("game_ms", the rest); and the
// draws of a frame.
// `choose`, when given, sets the renderer's choices before the level loads.
void SampleRaceFrame(benchmark::State& state, void (*choose)(benchmark::State&, CPRender&))
{
    PreferOffscreenVideo();
    const std::filesystem::path data = CopyToRunFolder(RS_SOURCE_DIR "/data/sample", "rs-sample-race-bench");
    if (data.empty()) {
        state.SkipWithError("cannot copy the sample data to a folder of this run");
        return;
    }
    GameHost::Options options;
    options.dataRoot = data.string();
    options.window = true;
    options.autopilot = true;
    options.verticalSync = false;
    options.screen.width = 1280;
    options.screen.height = 720;
    // Each Run is one frame: the recording played, the computer at the
    // wheel, the race watched.
    options.frames = 1;
    std::string error;
    if (!options.input.Load(RS_SOURCE_DIR "/scripts/sample-race.input", error)) {
        state.SkipWithError(("cannot read the race's recording: " + error).c_str());
        std::filesystem::remove_all(data);
        return;
    }
    auto host = std::make_unique<GameHost>(options);
    if (choose && GetRender())
        choose(state, *GetRender());
    for (int frame = 0; host->HasWindow() && frame < kMaxMenuFrames && !host->GetRaceWatch().IsWatching();
         ++frame)
        host->Run();
    if (!host->HasWindow() || !host->GetRaceWatch().IsWatching()) {
        state.SkipWithError("no window, or the menu did not start the race");
        host.reset();
        std::filesystem::remove_all(data);
        return;
    }
    auto& device = static_cast<platform::GlGraphicsDevice&>(host->GetDevice());
    // The first frames upload the level's buffers and textures.
    for (int i = 0; i < 60; ++i)
        host->Run();
    device.SetProfiling(true);
    // A window has no recording device: the driver's own device counts
    // the draws it accepts.
    const std::uint64_t drawsBefore = device.GetDrawCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        host->Run();
    const double draws = static_cast<double>(device.GetDrawCount() - drawsBefore);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double frames = static_cast<double>(state.iterations());
    const platform::GlGraphicsDevice::Cost& cost = device.GetCost();
    const double deviceSeconds = cost.drawSeconds + cost.finishSeconds + cost.presentSeconds;
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["draws"] = draws / frames;
    state.counters["draw_ms"] = cost.drawSeconds * 1000.0 / frames;
    state.counters["finish_ms"] = cost.finishSeconds * 1000.0 / frames;
    state.counters["present_ms"] = cost.presentSeconds * 1000.0 / frames;
    state.counters["game_ms"] = (seconds - deviceSeconds) * 1000.0 / frames;
    host.reset();
    platform::ClearPostedQuit();
    std::filesystem::remove_all(data);
}
void BM_SampleRaceFrame1280x720(benchmark::State& state) { SampleRaceFrame(state, nullptr); }
BENCHMARK(BM_SampleRaceFrame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

// The same with the window's savings one by one: static meshes merged as
// the level loads, the sky drawn behind the scene's opaque geometry,
// meshes of one shape listed in a row drawn at their placements in one
// call, blended ranges that are wholly transparent left out, and parts of
// a merged mesh listed in a row, in any order, in one call in parts.
void BM_SampleRaceFrameSavings(benchmark::State& state)
{
    SampleRaceFrame(state, [](benchmark::State& chosen, CPRender& render) {
        render.GetStaticBatches().SetEnabled(chosen.range(0) != 0);
        render.SetSkyBehind(chosen.range(1) != 0);
        render.GetStaticBatches().SetInstancing(chosen.range(2) != 0);
        render.SetSkipClearRanges(chosen.range(3) != 0);
        render.GetStaticBatches().SetListingParts(chosen.range(4) != 0);
    });
}
BENCHMARK(BM_SampleRaceFrameSavings)
    ->ArgNames({"merged", "sky_behind", "instances", "skip_clear", "listed_parts"})
    ->Args({0, 0, 0, 0, 0})
    ->Args({1, 0, 0, 0, 0})
    ->Args({1, 1, 0, 0, 0})
    ->Args({1, 1, 1, 0, 0})
    ->Args({1, 1, 1, 1, 0})
    ->Args({1, 1, 1, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);
#endif

} // namespace
