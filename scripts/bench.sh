#!/usr/bin/env bash
# Runs the benchmarks that measure the project's performance targets and
# prints one table: each figure, its target and what it is now.
#   scripts/bench.sh [--peer] [BUILD_DIR]     (default: build)
# The benchmarks are built in BUILD_DIR first (configure it as in
# scripts/test.sh; a release-like build type gives figures worth reading).
# RS_BENCH_CPU=N pins the runs to core N; RS_BENCH_OUT=DIR keeps the JSON
# each benchmark program wrote. RS_PEER_MS_PER_RACE_S=MS adds the race's
# ratio to a peer's race measured apart. --peer (or RS_PEER=1) measures
# that peer here when it is installed: scripts/bench-peer.sh alternates
# its headless race with ours on one core and gives the ratio.
# The window's frame is measured at 1280x720 on Mesa's software renderer
# with one thread (LP_NUM_THREADS=1), in Xvfb when no display is set; its
# rows show "-" where no window opens.
set -euo pipefail
cd "$(dirname "$0")/.."
peer_run="${RS_PEER:-0}"
if [ "${1:-}" = "--peer" ]; then
  peer_run=1
  shift
fi
build="${1:-build}"
programs=(RaceBench PhysicsStepBench WindowFrameBench)
pin=()
[ -n "${RS_BENCH_CPU:-}" ] && pin=(taskset -c "$RS_BENCH_CPU")

command -v jq >/dev/null || { echo "bench.sh: jq is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
[ -f "$build/CMakeCache.txt" ] || { echo "bench.sh: $build is not a configured build directory" >&2; exit 1; }
cmake --build "$build" --target "${programs[@]}" >/dev/null || {
  echo "bench.sh: the benchmarks do not build in $build (is RS_BUILD_BENCH off?)" >&2
  exit 1
}

out="${RS_BENCH_OUT:-}"
if [ -z "$out" ]; then
  out="$(mktemp -d)"
  trap 'rm -rf "$out"' EXIT
fi
mkdir -p "$out"

# run NAME PROGRAM [FILTER]: one benchmark program, or those of its
# benchmarks that FILTER matches, in a process of its own (a peak resident
# size is the process's), its results in NAME.json.
run() {
  local name=$1 program=$2 filter=${3:-.}
  echo "running $name ..." >&2
  # The JSON goes to its own file: what the game prints while it runs
  # (the scripts' lines) stays out of it.
  "${pin[@]}" "$build/bin/$program" --benchmark_filter="$filter" --benchmark_out="$out/$name.json" \
    --benchmark_out_format=json >"$out/$name.txt" || { echo "bench.sh: $name failed (see $out/$name.txt)" >&2; exit 1; }
}
run RaceBench RaceBench 'BM_SampleRace|BM_LevelLoad'
run WholeGame RaceBench BM_WholeGame
run TenRaces RaceBench BM_TenRaces
run PhysicsStepBench PhysicsStepBench

# The window's frame: a failure to open one is no failure of the script.
window() {
  local wrap=()
  if [ -z "${DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "bench.sh: no display and no xvfb-run: no window figures" >&2; return; }
    wrap=(xvfb-run -a -s "-screen 0 1280x720x24")
  fi
  echo "running WindowFrame ..." >&2
  LP_NUM_THREADS=1 "${wrap[@]}" "${pin[@]}" "$build/bin/WindowFrameBench" \
    --benchmark_filter=BM_SampleRaceFrame1280x720 --benchmark_out="$out/WindowFrame.json" \
    --benchmark_out_format=json >"$out/WindowFrame.txt" 2>&1 ||
    echo "bench.sh: the window benchmark did not run (see $out/WindowFrame.txt)" >&2
}
window

# value PROGRAM BENCHMARK FIELD: a field of one benchmark's result, times in
# milliseconds; "-" when the benchmark did not run, reported an error, or
# its file cannot be read.
value() {
  jq -r --arg name "$2" --arg field "$3" '
    def ms: if .time_unit == "ns" then 1e-6 elif .time_unit == "us" then 1e-3
            elif .time_unit == "s" then 1e3 else 1 end;
    [.benchmarks[] | select(.name == $name and (.error_occurred | not))] |
    if length == 0 or (.[0][$field] == null) then "-"
    elif ($field | endswith("_time")) then .[0][$field] * (.[0] | ms)
    else .[0][$field] end' "$out/$1.json" 2>/dev/null || echo "-"
}

# row FIGURE TARGET-TEXT COMPARISON LIMIT NOW (comparison "-": no target)
row() {
  local verdict="-"
  if [ "$5" != "-" ] && [ "$3" = "-" ]; then
    printf '%-44s %-10s %10.2f  %s\n' "$1" "$2" "$5" ""
  elif [ "$5" != "-" ]; then
    verdict=$(awk -v now="$5" -v limit="$4" -v op="$3" \
      'BEGIN { ok = (op == "<=") ? now <= limit : (op == "<") ? now < limit : (op == ">=") ? now >= limit : now == limit;
               print ok ? "met" : "missed" }')
    printf '%-44s %-10s %10.2f  %s\n' "$1" "$2" "$5" "$verdict"
  else
    printf '%-44s %-10s %10s  %s\n' "$1" "$2" "-" "$verdict"
  fi
}

printf '%-44s %-10s %10s  %s\n' "figure" "target" "now" ""
race_ms=$(value RaceBench BM_SampleRace cpu_ms_per_race_s)
row "race: CPU ms per race second" "<= 2.0" "<=" 2.0 "$race_ms"
# Absolute times move between machines; the goal is a ratio to an open
# peer's headless race measured on the same core, alternating with ours.
# Give its CPU milliseconds per race second in RS_PEER_MS_PER_RACE_S.
if [ -n "${RS_PEER_MS_PER_RACE_S:-}" ] && [ "$race_ms" != "-" ]; then
  row "race: CPU per race second, ratio to peer" "<= 0.15" "<=" 0.15 \
    "$(awk -v a="$race_ms" -v b="$RS_PEER_MS_PER_RACE_S" 'BEGIN { print a / b }')"
fi
peer_field() { awk -v key="$1" '$1 == key { print $2 }' "$out/peer.txt"; }
# The peer measured here, when asked and installed; without it the table
# goes on.
peer() {
  local status=0
  scripts/bench-peer.sh "$build" | tee "$out/peer.txt" >&2 || status=$?
  if [ "$status" -ne 0 ]; then
    [ "$status" -eq 2 ] || echo "bench.sh: the peer run failed" >&2
    return
  fi
  row "race beside peer, alternated: ours, CPU ms/s" "-" "-" 0 "$(peer_field ours_ms_per_race_s)"
  row "race beside peer, alternated: peer, CPU ms/s" "-" "-" 0 "$(peer_field peer_ms_per_race_s)"
  row "race: CPU per race second, ratio to peer run" "<= 0.15" "<=" 0.15 "$(peer_field ratio)"
}
[ "$peer_run" = 1 ] && peer
# Every frame of the race, but for the allocations of the save at its end.
row "race: allocations per frame" "0" "==" 0 "$(value RaceBench BM_SampleRace allocs_per_frame)"
# That save (the best times and the profile written, the save slots read
# back) is file work at the finish, counted apart and per race.
row "race end: save allocations per race" "-" "-" 0 \
  "$(value RaceBench BM_SampleRace race_end_save_allocs)"
# Of those, the physics library's own blocks (its shapes, made once each).
row "race: physics library allocs per frame" "-" "-" 0 \
  "$(value RaceBench BM_SampleRace physics_lib_allocs_per_frame)"
row "race: peak RSS, MB" "<= 55" "<=" 55 "$(value RaceBench BM_SampleRace peak_rss_MB)"
row "level load: CPU ms" "<= 20" "<=" 20 "$(value RaceBench BM_LevelLoad cpu_time)"
row "whole game: CPU ms per game second" "-" "-" 0 \
  "$(value WholeGame BM_WholeGame/iterations:1 cpu_ms_per_game_s)"
row "whole game: peak RSS, MB" "<= 55" "<=" 55 "$(value WholeGame BM_WholeGame/iterations:1 peak_rss_MB)"
row "ten races: first race's peak RSS, MB" "-" "-" 0 "$(value TenRaces BM_TenRaces/iterations:1 first_race_peak_MB)"
row "ten races: peak RSS over the first's, MB" "<= 2" "<=" 2 \
  "$(value TenRaces BM_TenRaces/iterations:1 peak_growth_MB)"
row "ten races: RSS after 10th over 1st, MB" "<= 2" "<=" 2 \
  "$(value TenRaces BM_TenRaces/iterations:1 growth_MB)"
row "physics, 200 boxes: CPU ms per sim. second" "<= 3" "<=" 3 \
  "$(value PhysicsStepBench BM_RaceSimulatedSecond/200 cpu_time)"
row "physics, boxes landing: CPU ms, 1st second" "< 20" "<" 20 \
  "$(value PhysicsStepBench BM_RaceFirstSecondsWithBoxesLanding cpu_time)"
row "physics, sample track: CPU ms per sim. s" "-" "-" 0 \
  "$(value PhysicsStepBench BM_SampleTrackSimulatedSecond cpu_time)"
# The sample track, and more cars than a race has (how the figure grows):
# no targets of their own.
for cars in 8 16 32; do
  row "physics, $cars cars, 200 boxes: CPU ms per s" "-" "-" 0 \
    "$(value PhysicsStepBench BM_CarsSimulatedSecond/$cars cpu_time)"
done
# One thread of the software renderer. The draws' goal is half the 91 a
# frame of the sample race made when it was set.
window_run="BM_SampleRaceFrame1280x720/min_time:5.000/real_time"
row "window 1280x720, 1 thread: frames a second" ">= 30" ">=" 30 "$(value WindowFrame "$window_run" fps)"
row "window 1280x720: draws a frame" "<= 45" "<=" 45 "$(value WindowFrame "$window_run" draws)"
