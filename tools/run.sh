#!/usr/bin/env bash
# Installs the packages, builds the game, writes the sample data next to the
# executable when no data folder is there, and starts the game.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/tools/install-deps.sh"
build="$here/build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVARO_TESTS=OFF
cmake --build "$build" --target tolvaro tolvaro-sampledata
if [ ! -d "$build/data" ]; then
  "$build/tolvaro-sampledata" "$build"
fi
exec "$build/tolvaro"
