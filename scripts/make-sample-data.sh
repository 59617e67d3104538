#!/usr/bin/env bash
# Rebuilds the sample data folder from the project's own generators.
# Needs a build (bash scripts/test.sh or scripts/run.sh first).
#   make-sample-data.sh [OUT [BIN]]   OUT defaults to data/sample, BIN to build/bin
# Text files stay loose under OUT/Data so they can be read; meshes, textures
# and sounds go into packs beside it; music stays loose in Data/Music, where
# tracks are played from. Data/Scripts is not generated.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-data/sample}")
bin=$(realpath -m "${2:-build/bin}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What this script makes is made anew, so nothing stale stays behind.
rm -rf "$out/Data/Levels" "$out/Data/Descriptions" "$out/Data/Animations" "$out/Data/Effects" "$out/Data/Clouds" \
       "$out/Data/Interface" "$out/Data/Music" "$out/Data/Video" "$out/Data/Saves" "$out/Data/player.dat" \
       "$out/Data/coeff.dat" "$out/Data/scores.dat" "$out/Data/texts.txt" "$out/Data/shop.txt" "$out/Data/manual.txt" \
       "$out/Actions.cfg" "$out/ActionsDefault.cfg" "$out"/*.pak
mkdir -p "$out/Data" "$work/sounds" "$work/meshsrc" "$work/meshes" "$work/textures"

"$bin/samplesounds" "$work/sounds"
"$bin/samplemusic" "$out/Data/Music"
"$bin/sampletrack" "$work/meshsrc" "$out/Data/Levels"
for level in level1 level2; do
  "$bin/rslevel" "$out/Data/Levels/$level.lvl.txt" "$out/Data/Levels/$level.lvl"
done
"$bin/samplecars" "$work/meshsrc" "$work/meshes" "$out/Data/Descriptions"
"$bin/sampleart" "$work/textures" "$out/Data"
"$bin/sampleinterface" "$work/textures" "$out/Data/Interface"
"$bin/samplegamedata" "$out/Data"
"$bin/samplecombat" "$work/meshsrc" "$work/meshes" "$out/Data"
"$bin/samplefx" "$work/meshsrc" "$work/meshes" "$out/Data/Interface" "$work/textures" "$out/Data/Animations"
# The circuits' maps, drawn from the levels' path splines made above.
"$bin/samplemaps" "$out/Data/Levels" "$work/textures" "$out/Data/Interface"

# Videos stay loose in Data/Video, where the players open them: the intro
# (three seconds of colours with a rising chord's tone) and the main menu's
# preview, a slow four-second loop.
mkdir -p "$out/Data/Video"
"$bin/samplevideo" --tone 330 "$out/Data/Video/intro.avi" 64 48 10 \
  101830 102040 103050 104868 2060a0 3070c0 4080e0 5898f0 70b0f8 90c8ff \
  b0d8ff d0e8ff f0f0ff fff0c0 ffe090 ffd060 ffc030 ffb000 f09000 e07000 \
  d05000 c04030 a03050 803070 602880 402070 301860 201050 100840 080430
"$bin/samplevideo" --tone 220 "$out/Data/Video/menu.avi" 32 24 5 \
  203050 283860 304070 384880 405090 4858a0 5060b0 5868c0 6070d0 6878e0 \
  6070d0 5868c0 5060b0 4858a0 405090 384880 304070 283860 203050 182840

# Each description NAME.EXT.txt gives the mesh file NAME.EXT and the scene
# file NAME.rdf.
for source in "$work/meshsrc"/*.txt; do
  mesh=$(basename "$source" .txt)
  "$bin/rsmesh" "$source" "$work/meshes/$mesh" "$work/meshes/${mesh%.*}.rdf"
done

# rspack logs beside where it runs.
(cd "$work" && "$bin/rspack" build "$out/sounds.pak" "$work/sounds" 'data\sounds' \
  && "$bin/rspack" build "$out/meshes.pak" "$work/meshes" 'data\meshes' \
  && "$bin/rspack" build "$out/textures.pak" "$work/textures" 'data\textures')
