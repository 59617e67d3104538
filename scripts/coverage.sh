#!/usr/bin/env bash
# Measures what the recorded playthroughs run of the engine: builds the game
# alone (no tests) with clang's source-based coverage, plays every recorded
# input on a fresh copy of the sample data, and prints the share of
# functions run per src/ folder and how many of the script functions the
# shipped scripts called.
#   coverage.sh [BUILD_DIR]   BUILD_DIR defaults to build-cov
# Each input in scripts/play/ may say how it is played in a line
# "# options: ..." (the game's options); without one it is played as the
# whole game from the menu (--autopilot --whole-game). A whole game runs
# until the game's Exit, so one whose input stops earlier ends 10 s of game
# time after the input's last event, unless its options say how many frames
# it runs (--frames N: as far as its test plays it); a single race ends
# with the race.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build-cov}")
flags="-fprofile-instr-generate -fcoverage-mapping"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DRS_BUILD_TESTS=OFF -DRS_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" > /dev/null
cmake --build "$build" -j "${RS_JOBS:-$(nproc)}" --target _exRoadSprint
game="$build/bin/_exRoadSprint"
profiles="$build/profiles"
rm -rf "$profiles"
mkdir -p "$profiles"

# Plays one input on its own copy of the sample data, and prints what it
# ended with in one piece, as the plays run side by side.
play() {
  local name=$1 input=$2
  shift 2
  local copy="$build/play-$name"
  rm -rf "$copy"
  cp -r data/sample "$copy"
  local status=0
  LLVM_PROFILE_FILE="$profiles/$name-%p.profraw" SDL_VIDEODRIVER=offscreen \
    "$game" --data "$copy" --input "$PWD/$input" "$@" > "$build/play-$name.log" 2>&1 || status=$?
  {
    echo "== $name"
    [ "$status" -eq 0 ] || echo "   (exit $status: see $build/play-$name.log)"
    tail -n 3 "$build/play-$name.log" | sed 's/^/   /'
  } | flock "$build/play.lock" cat
}

# Starts a play beside the others, at most RS_JOBS at once.
jobs_max=${RS_JOBS:-$(nproc)}
start() {
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
  play "$@" &
}

start sample-game scripts/sample-game.input --autopilot --whole-game
start sample-race scripts/sample-race.input --autopilot
# The frame of the input's last event (the largest first number of an
# event line).
last_event() {
  sed -e 's/#.*//' "$1" | awk '$1 ~ /^[0-9]+$/ { if ($1 > last) last = $1 } END { print last + 0 }'
}

tail_frames=600
for input in scripts/play/*.input; do
  [ -e "$input" ] || continue
  name=$(basename "$input" .input)
  options=$(sed -n 's/^# options: *//p' "$input" | head -n 1)
  options=${options:---autopilot --whole-game}
  case " $options " in
  *" --frames "*) ;;
  *" --whole-game "*) options="$options --frames $(($(last_event "$input") + tail_frames))" ;;
  esac
  # shellcheck disable=SC2086
  start "$name" "$input" $options
done
wait || true

llvm-profdata-14 merge -sparse "$profiles"/*.profraw -o "$build/game.profdata"
llvm-cov-14 export -format=text -skip-expansions -instr-profile="$build/game.profdata" "$game" \
  > "$build/coverage.json"
python3 scripts/coverage-report.py "$build/coverage.json" src/script/ScriptTables.cpp
