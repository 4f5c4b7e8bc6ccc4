#!/usr/bin/env bash
# Installs the packages, builds everything with AddressSanitizer and UBSan
# and runs all tests headless; then the Windows leg: the cross build and the
# same tests under Wine, headless (tools/windows.sh test). The whole-game
# journey of the Windows leg compares its save files with the Linux leg's.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/tools/install-deps.sh"
build="$here/build-test"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVARO_SANITIZE=ON
cmake --build "$build"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export UBSAN_OPTIONS=print_stacktrace=1
linux=0
TOLVARO_SAME_PLAY_OUT="$build/same-play" ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || linux=$?
windows=0
TOLVARO_SAME_PLAY_OTHER="$build/same-play" bash "$here/tools/windows.sh" test || windows=$?
[ "$linux" = 0 ] || echo "test.sh: the Linux leg failed" >&2
[ "$windows" = 0 ] || echo "test.sh: the Windows leg failed" >&2
[ "$linux" = 0 ] && [ "$windows" = 0 ]
