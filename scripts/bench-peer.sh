#!/usr/bin/env bash
# Our race's CPU per race second beside an open peer's headless race:
# rounds that alternate on one core between RaceBench's README race and
# SuperTuxKart's race without graphics (8 karts), and the ratio of ours to
# the peer's. The peer is a yardstick only; it is never needed to build or
# test the game.
#   scripts/bench-peer.sh [BUILD_DIR]     (default: build)
# RS_BENCH_CPU=N: the core (default: the last one); RS_PEER_ROUNDS: rounds
# (default 3); RS_PEER_TRACK: the peer's track (default lighthouse);
# RS_PEER_SECONDS: the long race's seconds (default 120); RS_PEER_PROGRAM:
# the peer's program (default: supertuxkart on the PATH or in /usr/games).
# The peer has no switch that leaves its loading out, so each round runs
# it twice, a race of 20 seconds and one of RS_PEER_SECONDS: the CPU
# between them over the race seconds between them is its race's alone, as
# RaceBench's figure leaves our loading out.
# Prints a line a round ("round N: ours MS peer MS ratio R") and last
#   ours_ms_per_race_s MS
#   peer_ms_per_race_s MS
#   ratio R
# each the median of the rounds. Exits 2 when the peer is not installed.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
build="${1:-build}"
rounds="${RS_PEER_ROUNDS:-3}"
track="${RS_PEER_TRACK:-lighthouse}"
short_s=20
long_s="${RS_PEER_SECONDS:-120}"
core="${RS_BENCH_CPU:-$(($(nproc) - 1))}"

if [ -n "${RS_PEER_PROGRAM:-}" ]; then
  peer=$(command -v "$RS_PEER_PROGRAM" || true)
else
  peer=$(command -v supertuxkart || true)
  [ -z "$peer" ] && [ -x /usr/games/supertuxkart ] && peer=/usr/games/supertuxkart
fi
if [ -z "$peer" ]; then
  echo "bench-peer.sh: the peer, supertuxkart, is not installed (apt-get install supertuxkart): no peer run" >&2
  exit 2
fi
command -v jq >/dev/null || { echo "bench-peer.sh: jq is missing" >&2; exit 1; }
[ "$long_s" -gt "$short_s" ] || { echo "bench-peer.sh: RS_PEER_SECONDS must exceed $short_s" >&2; exit 1; }
cmake --build "$build" --target RaceBench >/dev/null ||
  { echo "bench-peer.sh: RaceBench does not build in $build" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The peer keeps its configuration, scores and log under HOME: a home of
# its own leaves the user's alone.
mkdir -p "$work/home"

# cpu_seconds CMD...: the user and system CPU seconds the command took.
cpu_seconds() {
  (
    "$@" >/dev/null 2>&1 || exit 1
    times
  ) | awk 'NR == 2 {
      total = 0
      for (i = 1; i <= 2; ++i) { split($i, part, "m"); total += part[1] * 60 + part[2] }
      printf "%.3f\n", total }'
}

# peer_seconds RACE_S: the CPU seconds of one peer race of RACE_S seconds,
# loading included; fails when the race did not run (a wrong track, say).
peer_seconds() {
  local log
  rm -rf "$work/home/.config"
  HOME="$work/home" XDG_RUNTIME_DIR="$work" cpu_seconds taskset -c "$core" "$peer" --no-graphics \
    --no-console-log --profile-time="$1" --track="$track" --numkarts=8 --seed=1
  log=$(find "$work/home" -name stdout.log | head -n 1)
  grep -q "profile: Number of frames" "${log:-/dev/null}" || {
    echo "bench-peer.sh: the peer's race did not run (track $track?)" >&2
    return 1
  }
}

# ours_ms: CPU milliseconds per race second of RaceBench's README race.
ours_ms() {
  taskset -c "$core" "$build/bin/RaceBench" --benchmark_filter='^BM_SampleRace$' \
    --benchmark_out="$work/race.json" --benchmark_out_format=json >"$work/race.txt" 2>&1 ||
    { echo "bench-peer.sh: RaceBench failed (see its output below)" >&2; cat "$work/race.txt" >&2; return 1; }
  jq -r '[.benchmarks[] | select(.name == "BM_SampleRace")][0].cpu_ms_per_race_s' "$work/race.json"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "peer: $peer, track $track, 8 karts, races of $short_s and $long_s s; core $core, $rounds rounds" >&2
: >"$work/rounds"
for round in $(seq 1 "$rounds"); do
  ours=$(ours_ms)
  short=$(peer_seconds "$short_s")
  long=$(peer_seconds "$long_s")
  peer_ms=$(awk -v a="$long" -v b="$short" -v s="$((long_s - short_s))" 'BEGIN { printf "%.3f", (a - b) * 1000 / s }')
  ratio=$(awk -v a="$ours" -v b="$peer_ms" 'BEGIN { printf "%.4f", a / b }')
  printf 'round %d: ours %.3f peer %s ratio %s\n' "$round" "$ours" "$peer_ms" "$ratio"
  echo "$ours $peer_ms $ratio" >>"$work/rounds"
done
echo "ours_ms_per_race_s $(awk '{ print $1 }' "$work/rounds" | median)"
echo "peer_ms_per_race_s $(awk '{ print $2 }' "$work/rounds" | median)"
echo "ratio $(awk '{ print $3 }' "$work/rounds" | median)"
