#!/usr/bin/env bash
# Installs the packages, builds everything with AddressSanitizer and UBSan
# and runs all tests headless; beside it the Windows leg (tools/windows.sh
# test): the cross build and the same tests under Wine, headless. The two
# legs' whole-game journeys play the same game, and the Windows one compares
# its save files with the Linux one's.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/tools/install-deps.sh"
bash "$here/tools/install-deps.sh" windows
build="$here/build-test"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVARO_SANITIZE=ON
cmake --build "$build"

# The Windows leg, its output kept apart until the Linux leg has ended.
rm -rf "$build/same-play"
windows_log="$build/windows-leg.log"
TOLVARO_SAME_PLAY_OTHER="$build/same-play" bash "$here/tools/windows.sh" test >"$windows_log" 2>&1 &
windows_leg=$!

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export UBSAN_OPTIONS=print_stacktrace=1
linux=0
TOLVARO_SAME_PLAY_OUT="$build/same-play" ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || linux=$?

windows=0
wait "$windows_leg" || windows=$?
echo "---- Windows leg"
cat "$windows_log"
[ "$linux" = 0 ] || echo "test.sh: the Linux leg failed" >&2
[ "$windows" = 0 ] || echo "test.sh: the Windows leg failed" >&2
[ "$linux" = 0 ] && [ "$windows" = 0 ]
