#!/usr/bin/env bash
# Prints the structure figures a maintainer watches: calls of the services'
# free getters outside the hub (src/app) per folder, the platform's state
# kept for the whole process outside its System (namespace-scope variables
# named g_..., and statics in functions that are not constants), the
# largest source files, and the files over 700 lines. Getter declarations,
# definitions and comment lines are not counted.
set -euo pipefail
cd "$(dirname "$0")/.."

getters='Render|TextureLibrary|EffectLibrary|MaterialLibrary|ObjectRegistry|GlobalTimer|Kernel|AnimationCache|EffectManager|SoundManager|AVIPlayer1|AVIPlayer|MusicPlayer|PhysicsWorld|GameData|RenderObjectLoader|InputManager|InterfaceManager|WeaponManager|AIManager|LevelSlot|CurrentLevel|Settings|CameraSource|FlameSource|TextLookup|PhysicDataMaker|SkyDevice|ImpactSound|SceneList|DynamicList|RenderList|DynamicRenderList'

calls=$(git grep -nE "\bGet(${getters})\(\)" -- 'src/*.cpp' 'src/*.h' |
  grep -v '^src/app/' |
  grep -vE '^[^:]+:[0-9]+:\s*//' |
  grep -vE '^[^:]+:[0-9]+:\s*(inline\s+)?[A-Za-z0-9_:<>]+[ *&]+Get[A-Za-z0-9]+\(\)\s*(;|\{|$)' || true)
echo "free getter calls outside the hub: $(printf '%s' "$calls" | grep -c . || true)"
printf '%s\n' "$calls" | grep . | cut -d/ -f2 | sort | uniq -c | sort -rn | sed 's/^/  /'

globals=$(git grep -nE '^[A-Za-z][A-Za-z0-9_:<>, ]* g_[A-Za-z0-9_]+ *(=|;|\{)|^\s+static [^(]*(=|;|\{)|^\s+static [^=]*\);$' \
  -- 'src/platform/*.cpp' ':!src/platform/System.cpp' | grep -vE 'static_assert|static (constexpr|const) ' || true)
echo "platform globals outside its System: $(printf '%s' "$globals" | grep -c . || true)"
printf '%s\n' "$globals" | grep . | sed 's/^/  /'

echo "largest source files:"
git ls-files 'src/*.cpp' 'src/*.h' | xargs wc -l | grep -v ' total$' | sort -rn | head -5 | sed 's/^/  /'
over=$(git ls-files 'src/*.cpp' 'src/*.h' | xargs wc -l | grep -v ' total$' | awk '$1 > 700' | wc -l)
echo "files over 700 lines: $over"
