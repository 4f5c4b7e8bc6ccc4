#!/usr/bin/env bash
# Fuzzes the file readers: builds the libFuzzer targets (tests/fuzz/) with
# clang and the sanitizers into build-fuzz/, writes their seed corpora from
# the sample data and runs the targets side by side, SECONDS each (default
# 30). It is not part of the test command. An input that crashes, leaks,
# breaks a check, takes over 10 s or needs over 1 GB at once is kept in
# build-fuzz/findings/<target>/; replay
# one with build-fuzz/<target>_fuzz FILE. New inputs gather in
# build-fuzz/corpus/<target>/ from run to run.
# More libFuzzer flags may come in TOLVARO_FUZZ_FLAGS (e.g. -timeout=2 to
# catch slow inputs); TOLVARO_FUZZ_JOBS caps the targets run at once
# (default: all).
#   bash tools/fuzz.sh [SECONDS [TARGET...]]     e.g. bash tools/fuzz.sh 600 sound picture
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
[ $# -gt 0 ] && shift
build="$here/build-fuzz"
bash "$here/tools/install-deps.sh" fuzz
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOLVARO_FUZZ=ON -DTOLVARO_TESTS=OFF >/dev/null
cmake --build "$build"
"$build/tolvaro-fuzz-seeds" "$build/seeds"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/tests/fuzz/*_fuzz.cpp; do
    n="$(basename "$f" .cpp)"
    targets+=("${n%_fuzz}")
  done
fi
export UBSAN_OPTIONS=print_stacktrace=1
mkdir -p "$build/logs"
jobs="${TOLVARO_FUZZ_JOBS:-${#targets[@]}}"
run() {
  local t="$1" rc=0
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  # Standard output (the readers' lines) is closed; libFuzzer reports on stderr.
  "$build/${t}_fuzz" "$build/corpus/$t" "$build/seeds/$t" -max_total_time="$seconds" -max_len=1048576 \
    -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -close_fd_mask=1 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t/" ${TOLVARO_FUZZ_FLAGS:-} >"$build/logs/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$build/logs/$t.rc"
}
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run "$t" &
done
wait
failed=0
for t in "${targets[@]}"; do
  rc="$(cat "$build/logs/$t.rc")"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$t.log")"
  slowest="$(sed -n 's/^stat::slowest_unit_time_sec: *//p' "$build/logs/$t.log")"
  rss="$(sed -n 's/^stat::peak_rss_mb: *//p' "$build/logs/$t.log")"
  if [ "$rc" -eq 0 ]; then
    echo "fuzz $t: ${execs:-?} inputs in ${seconds} s, slowest ${slowest:-?} s, peak ${rss:-?} MB"
  else
    failed=1
    echo "fuzz $t: FAILED (exit $rc), see $build/logs/$t.log and $build/findings/$t/"
    grep -E "ERROR|SUMMARY|broken promise|Test unit written" "$build/logs/$t.log" | head -8 || true
  fi
done
exit $failed
